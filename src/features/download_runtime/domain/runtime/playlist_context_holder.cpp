#include "features/download_runtime/domain/runtime/playlist_context_holder.h"

#include "core/providers/provider_container.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"

namespace korvel {

void PlaylistContextHolder::stampBatch(const QStringList& urls, const QString& playlistId,
                                       const QHash<QString, qint64>& indexByUrl, const QString& title) {
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QString& url = urls[i];
        if (m_byUrl.contains(url))
            m_order.removeOne(url);
        m_byUrl.insert(url, PlaylistContextEntry{playlistId, title, indexByUrl.value(url, i)});
        m_order.append(url);
        while (m_order.size() > capacity)
            m_byUrl.remove(m_order.takeFirst());
    }
}

void PlaylistContextHolder::clearForUrls(const QStringList& urls, const QString& playlistId) {
    for (const QString& url : urls) {
        const auto it = m_byUrl.constFind(url);
        if (it != m_byUrl.constEnd() && it->playlistId == playlistId) {
            m_byUrl.erase(it);
            m_order.removeOne(url);
        }
    }
}

std::optional<PlaylistContextEntry> PlaylistContextHolder::peek(const QString& url,
                                                                const PlaylistScope& scope) const {
    if (scope && scope->url == url)
        return scope->entry;
    const auto it = m_byUrl.constFind(url);
    if (it == m_byUrl.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<PlaylistContextEntry> PlaylistContextHolder::consume(const QString& url,
                                                                   const PlaylistScope& scope) {
    if (scope && scope->url == url)
        return scope->entry;
    const auto it = m_byUrl.constFind(url);
    if (it == m_byUrl.constEnd())
        return std::nullopt;
    const PlaylistContextEntry entry = *it;
    m_byUrl.erase(it);
    m_order.removeOne(url);
    return entry;
}

bool PlaylistContextHolder::hasPendingUrl(const QString& url) const {
    return m_byUrl.contains(url);
}

PlaylistScope PlaylistContextHolder::scopeFor(const QString& url, const PlaylistContextEntry& entry) {
    return ScopedPlaylistEntry{url, entry};
}

void stampDownloadGroup(DownloadEntity& row, const std::optional<PlaylistContextEntry>& entry,
                        const std::optional<DownloadSourceIdentityScope>& scope) {
    using namespace DownloadGroupIds;
    const std::optional<QString> playlistId = entry ? std::optional(entry->playlistId) : std::nullopt;
    std::optional<QString> derivedKind;
    if (playlistId && isSourcePlaylistSelectionId(*playlistId))
        derivedKind = QStringLiteral("youtube_playlist");
    else if (playlistId && isBatchDownloadGroupId(*playlistId))
        derivedKind = QStringLiteral("batch");

    row.playlistId = playlistId;
    row.playlistTitle = entry ? std::optional(entry->title) : std::nullopt;
    row.playlistIndex = entry ? std::optional(entry->index) : std::nullopt;
    row.sourceKind = scope ? std::optional(scope->sourceKind) : derivedKind;
    row.sourceId = scope ? scope->sourceId : std::nullopt;
    if (!row.sourceId && playlistId)
        row.sourceId = stableSourceIdForSelection(*playlistId);
    row.sourceSelectionId = scope ? std::optional(scope->sourceSelectionId) : std::nullopt;
    if (!row.sourceSelectionId && derivedKind)
        row.sourceSelectionId = playlistId;
    row.sourceCollectionUrl = scope ? std::optional(scope->sourceCollectionUrl) : std::nullopt;
}

const Provider<PlaylistContextHolder>
    playlistContextHolderProvider(QStringLiteral("playlistContextHolderProvider"),
                                  [](ProviderRef&) { return std::make_shared<PlaylistContextHolder>(); });

} // namespace korvel
