/*
 * Keeps batch placements by URL until a row claims them, and writes a claimed placement into a new
 * row's group fields. The hash and the order list hold the same URLs, so each change to one is
 * matched in the other. Reading with peek leaves a note in place, while consume removes it.
 */
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"

namespace korvel {

void PlaylistContextHolder::stampBatch(const QStringList& urls, const QString& groupId,
                                       const QHash<QString, qint64>& positionByUrl, const QString& title) {
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QString& url = urls[i];
        // A URL stamped again moves to the newest end. Without this its old order entry would
        // remain, and evicting that entry would drop the fresh note.
        if (m_byUrl.contains(url))
            m_order.removeOne(url);
        // A URL missing from the position map takes its zero-based index in the list.
        m_byUrl.insert(url, PlaylistPlacement{groupId, positionByUrl.value(url, i), title});
        m_order.append(url);
        while (m_order.size() > capacity)
            m_byUrl.remove(m_order.takeFirst());
    }
}

void PlaylistContextHolder::clearForUrls(const QStringList& urls, const QString& groupId) {
    for (const QString& url : urls) {
        const auto it = m_byUrl.constFind(url);
        // A URL that another group has stamped since keeps that newer note.
        if (it != m_byUrl.constEnd() && it->groupId == groupId) {
            m_byUrl.erase(it);
            m_order.removeOne(url);
        }
    }
}

std::optional<PlaylistPlacement> PlaylistContextHolder::peek(const QString& url) const {
    const auto it = m_byUrl.constFind(url);
    if (it == m_byUrl.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<PlaylistPlacement> PlaylistContextHolder::consume(const QString& url) {
    const auto it = m_byUrl.constFind(url);
    if (it == m_byUrl.constEnd())
        return std::nullopt;
    const PlaylistPlacement entry = *it;
    m_byUrl.erase(it);
    m_order.removeOne(url);
    return entry;
}

bool PlaylistContextHolder::hasPendingUrl(const QString& url) const {
    return m_byUrl.contains(url);
}

void stampDownloadGroup(DownloadEntity& row, const std::optional<PlaylistPlacement>& entry,
                        const std::optional<DownloadSourceIdentityScope>& scope) {
    using namespace DownloadGroupIds;
    const std::optional<QString> playlistId = entry ? std::optional(entry->groupId) : std::nullopt;
    std::optional<QString> derivedKind;
    if (playlistId && isSourcePlaylistSelectionId(*playlistId))
        derivedKind = QStringLiteral("youtube_playlist");
    else if (playlistId && isBatchDownloadGroupId(*playlistId))
        derivedKind = QStringLiteral("batch");

    row.playlistId = playlistId;
    row.playlistTitle = entry ? std::optional(entry->title) : std::nullopt;
    row.playlistIndex = entry ? std::optional(entry->position) : std::nullopt;
    // The scope's kind wins over the one derived from the group id. Without a scope, a batch group
    // id gives kind "batch", and the same id becomes the selection id below.
    row.sourceKind = scope ? std::optional(scope->sourceKind) : derivedKind;
    row.sourceId = scope ? scope->sourceId : std::nullopt;
    // This also fills in for a scope that carries no source id.
    if (!row.sourceId && playlistId)
        row.sourceId = stableSourceIdForSelection(*playlistId);
    row.sourceSelectionId = scope ? std::optional(scope->sourceSelectionId) : std::nullopt;
    if (!row.sourceSelectionId && derivedKind)
        row.sourceSelectionId = playlistId;
    row.sourceCollectionUrl = scope ? std::optional(scope->sourceCollectionUrl) : std::nullopt;
}

} // namespace korvel
