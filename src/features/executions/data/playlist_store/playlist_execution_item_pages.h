#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playlists/domain/playlist_execution_item_removal.h"
#include "features/playlists/domain/playlist_execution_page_view.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

namespace korvel {

class DatabaseSession;

namespace PlaylistExecutionStore {
// The downloads that deleting these items would delete: those of their links
// that are selected, not vaulted and not running.
QList<DownloadEntity> getItemDeletionDownloads(DatabaseSession& db, const QString& executionId,
                                               const QSet<QString>& itemKeys, const QSet<qint64>& selectedDownloadIds);
// After the downloads were deleted: drops the items with nothing left,
// shrinks the links of the others, and derives the items' and the
// execution's states again; the execution goes with its last item.
PlaylistExecutionItemRemovalResult removeItemsAfterDownloadDeletion(DatabaseSession& db, const QString& executionId,
                                                                    const QStringList& itemKeys,
                                                                    const QSet<qint64>& deletedDownloadIds);
} // namespace PlaylistExecutionStore

// A live page of an execution's items: read again after every committed
// change of the item table. None until the first answer.
class PlaylistExecutionItemsPage final : public PlaylistExecutionPageView {
    Q_OBJECT
public:
    PlaylistExecutionItemsPage(std::shared_ptr<AppDatabase> database, PlaylistExecutionPageRequest request,
                               QObject* parent = nullptr);

    const PlaylistExecutionPageRequest& request() const override { return m_request; }
    const std::optional<QList<PlaylistExecutionItem>>& items() const override { return m_items; }
    const std::optional<QString>& error() const override { return m_error; }

private:
    PlaylistExecutionPageRequest m_request;
    std::optional<QList<PlaylistExecutionItem>> m_items;
    std::optional<QString> m_error;
    AppDatabase::WatchHandle m_watch;
};

extern const ProviderFamily<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> playlistExecutionItemsPageProvider;

} // namespace korvel
