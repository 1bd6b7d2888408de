#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/download_runtime/domain/runtime/user_playlist_additions.h"
#include "features/download_runtime/domain/runtime/user_playlist_media_additions.h"
#include "features/option_sheets/presentation/playlist_dialog_values.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// The question of where the chosen downloads or library media items go: one of the user's playlists,
// or a new one the user names. It ends with what was added, or with nothing
// when dismissed; a failed load or add is shown in the dialog, which stays open.
class AddToPlaylistDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through AddToPlaylistDialog::show")
    // A PlaylistChoice each, as the repository lists them.
    Q_PROPERTY(QList<korvel::PlaylistChoice> playlists READ playlists NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int itemCount READ itemCount CONSTANT)

public:
    // With media item ids the dialog adds those, through `media`, and
    // leaves the download ids aside.
    AddToPlaylistDialogModel(std::shared_ptr<UserPlaylistAdditions> repository, QList<qint64> downloadIds,
                             QStringList mediaItemIds = {},
                             std::shared_ptr<UserPlaylistMediaAdditions> media = {});

    QList<PlaylistChoice> playlists() const { return m_playlists; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    int itemCount() const { return int(m_downloadIds.size() + m_mediaItemIds.size()); }
    const std::optional<UserPlaylistAddition>& result() const { return m_result; }

    QCoro::Task<> load();
    Q_INVOKABLE void addTo(const QString& playlistId);
    // A name that is empty once trimmed is refused with a message, and the
    // name field is asked for again.
    Q_INVOKABLE void createAndAdd(const QString& name);
    // Typing into the name field takes a shown message away.
    Q_INVOKABLE void nameEdited();
    QCoro::Task<> add(std::optional<QString> playlistId, std::optional<QString> newTitle);

Q_SIGNALS:
    void changed();
    void nameNeeded();

private:
    QCoro::Task<Result<UserPlaylistAddition>> addDownloads(std::optional<QString> playlistId,
                                                         std::optional<QString> newTitle);
    QCoro::Task<Result<UserPlaylistAddition>> createPlaylistWithMedia(QString title);
    QCoro::Task<Result<UserPlaylistAddition>> addMediaItems(QString playlistId, QString title);
    QString titleOf(const QString& playlistId) const;

    std::shared_ptr<UserPlaylistAdditions> m_repository;
    QList<qint64> m_downloadIds;
    QStringList m_mediaItemIds;
    std::shared_ptr<UserPlaylistMediaAdditions> m_media;
    QList<PlaylistChoice> m_playlists;
    bool m_loading = true;
    bool m_busy = false;
    QString m_errorText;
    std::optional<UserPlaylistAddition> m_result;
};

class AddToPlaylistDialog final {
public:
    // With no ids of either kind it ends at once with nothing.
    static QCoro::Task<std::optional<UserPlaylistAddition>>
    show(QPointer<QObject> context, std::shared_ptr<UserPlaylistAdditions> repository,
         QList<qint64> downloadIds, QStringList mediaItemIds = {},
         std::shared_ptr<UserPlaylistMediaAdditions> media = {});
};

} // namespace korvel
