#pragma once

#include "core/providers/current_value.h"
#include "core/utils/async/lifetime.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/home/presentation/home_playlist_library.h"

#include <memory>

namespace korvel {

class BatchSelectionNotifier;
class Clock;
class DownloadProgressRegistry;
class RightPanelNotifier;
class SettingsNotifier;

// The playlist library's dialogs on the home screen: the name and delete
// questions, the picker of downloads over the user playlists of that moment,
// and a history group in a dialog of its own with the list's commands.
class HomePlaylistLibraryDialogs final : public PlaylistLibraryDialogs {
public:
    // What the group dialog is built from when it opens.
    struct GroupSources {
        CurrentValue<BatchSelectionNotifier> selection;
        CurrentValue<DownloadProgressRegistry> progress;
        CurrentValue<RightPanelNotifier> rightPanel;
        CurrentValue<Clock> clock;
        // The home list's commands, given to the members' own list.
        DownloadListController::Deps list;
        // The view mode the members show in.
        std::shared_ptr<SettingsNotifier> settings;
    };

    // Throws std::invalid_argument naming a missing playlists source, downloads or settings.
    HomePlaylistLibraryDialogs(std::shared_ptr<const UserPlaylistsSource> playlists,
                               std::shared_ptr<DownloadsNotifier> downloads, GroupSources group);

    QCoro::Task<std::optional<QString>> askName(View view, QString title, QString confirmLabel,
                                                QString initial) override;
    QCoro::Task<bool> confirmDelete(View view, QString playlistTitle) override;
    QCoro::Task<std::optional<qint64>> addDownloads(View view, QString playlistId, QString title,
                                                    QSet<qint64> members) override;
    // The batch selection is cleared on both sides of the dialog.
    QCoro::Task<> showGroupDialog(View view, PlaylistLibraryItem item,
                                  QPointer<HomePlaylistLibrary> library) override;

private:
    std::shared_ptr<const UserPlaylistsSource> m_playlists;
    std::shared_ptr<DownloadsNotifier> m_downloads;
    GroupSources m_group;
    LifetimeScope m_scope;
};

} // namespace korvel
