#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playlists/domain/playlist_execution_item.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <compare>
#include <optional>

namespace korvel {

class DatabaseSession;

// One page of an execution's items, in position order.
struct PlaylistExecutionPageRequest {
    QString executionId;
    qint64 offset = 0;
    qint64 limit = 20;
    bool operator==(const PlaylistExecutionPageRequest&) const = default;
    auto operator<=>(const PlaylistExecutionPageRequest& other) const
    {
        if (const int byId = QString::compare(executionId, other.executionId); byId != 0)
            return byId <=> 0;
        if (offset != other.offset)
            return offset <=> other.offset;
        return limit <=> other.limit;
    }
};
size_t qHash(const PlaylistExecutionPageRequest& request, size_t seed = 0);

// What a removal did, by item key: rows deleted, and rows kept with fewer links.
struct PlaylistExecutionItemRemovalResult {
    QSet<QString> removedVideoIds;
    QSet<QString> keptVideoIds;
    bool operator==(const PlaylistExecutionItemRemovalResult&) const = default;
};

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
class PlaylistExecutionItemsPage final : public QObject {
    Q_OBJECT
public:
    PlaylistExecutionItemsPage(std::shared_ptr<AppDatabase> database, PlaylistExecutionPageRequest request,
                               QObject* parent = nullptr);

    const PlaylistExecutionPageRequest& request() const { return m_request; }
    const std::optional<QList<PlaylistExecutionItem>>& items() const { return m_items; }
    // The last read's failure; cleared by the next answer.
    const std::optional<QString>& error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    PlaylistExecutionPageRequest m_request;
    std::optional<QList<PlaylistExecutionItem>> m_items;
    std::optional<QString> m_error;
    AppDatabase::WatchHandle m_watch;
};

extern const ProviderFamily<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> playlistExecutionItemsPageProvider;

} // namespace korvel
