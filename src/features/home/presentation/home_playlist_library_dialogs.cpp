/*
 * Puts the playlist library's questions on screen and hands their answers back. The name, delete
 * and picker questions are plain forwards, while the group dialog first assembles a list model and
 * controller of its own, then waits until the dialog closes. What it needs from the playlists, the
 * downloads and the settings is read at the moment of opening, not kept from construction.
 */
#include "features/home/presentation/home_playlist_library_dialogs.h"

#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/playlist_dialogs.h"
#include "features/home/presentation/playlist_group_dialog.h"
#include "features/home/presentation/user_playlists_source.h"
#include "features/option_sheets/presentation/add_downloads_to_playlist_dialog.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/shell/presentation/right_panel_notifier.h"

namespace korvel {

HomePlaylistLibraryDialogs::HomePlaylistLibraryDialogs(std::shared_ptr<const UserPlaylistsSource> playlists,
                                                       std::shared_ptr<DownloadsNotifier> downloads,
                                                       GroupSources group)
    : m_playlists(requiredPort(std::move(playlists), "HomePlaylistLibraryDialogs", "UserPlaylistsSource"))
    , m_downloads(requiredPort(std::move(downloads), "HomePlaylistLibraryDialogs", "DownloadsNotifier"))
    , m_group(std::move(group)) {
    // Checked on the member, since the parameter was moved into it above.
    requiredPort(m_group.settings, "HomePlaylistLibraryDialogs", "SettingsNotifier");
}

QCoro::Task<std::optional<QString>>
HomePlaylistLibraryDialogs::askName(View view, QString title, QString confirmLabel, QString initial) {
    return askPlaylistName(std::move(view), std::move(title), std::move(confirmLabel), std::move(initial));
}

QCoro::Task<bool> HomePlaylistLibraryDialogs::confirmDelete(View view, QString playlistTitle) {
    return confirmPlaylistDelete(std::move(view), std::move(playlistTitle));
}

QCoro::Task<std::optional<qint64>>
HomePlaylistLibraryDialogs::addDownloads(View view, QString playlistId, QString title, QSet<qint64> members) {
    // The downloads come from the state at the call, so each opening offers the list as it stands
    // then.
    return AddDownloadsToPlaylistDialog::show(std::move(view), m_playlists->userPlaylists(),
                                              std::move(playlistId), std::move(title),
                                              m_downloads->state().downloads, std::move(members));
}

QCoro::Task<> HomePlaylistLibraryDialogs::showGroupDialog(View view, PlaylistLibraryItem item,
                                                          QPointer<HomePlaylistLibrary> library) {
    // Must be taken before the wait: this object may be destroyed while the dialog is open, and
    // m_group goes with it.
    const Lifetime life(m_scope);
    m_group.selection()->clear();
    // The members get a list of their own: no groups, executions or provisional rows.
    DownloadListController::Deps members = m_group.list;
    // Set on the copied dependencies before the controller is built from them; the dialog gets
    // this same model below, so both work on one list.
    members.model = std::make_shared<DownloadListItemModel>(m_group.progress(), m_group.list.brand);
    members.openTikTokPost = {};
    PlaylistGroupDialogModel::Deps dialog;
    dialog.library = std::move(library);
    dialog.list = std::make_shared<DownloadListController>(members);
    dialog.model = members.model;
    dialog.rightPanel = m_group.rightPanel();
    dialog.clock = m_group.clock();
    auto showing = showPlaylistGroupDialog(view, std::move(item), std::move(dialog),
                                           m_group.settings->state().downloadsViewMode);
    co_await std::move(showing);
    // The lifetime is tested before m_group is touched; with the owner or the view gone, the
    // selection stays as it is.
    if (life && view)
        m_group.selection()->clear();
}

} // namespace korvel
