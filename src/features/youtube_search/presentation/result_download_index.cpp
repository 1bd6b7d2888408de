#include "features/youtube_search/presentation/result_download_index.h"

#include "core/utils/url/url_normalizer.h"
#include "features/download_runtime/domain/runtime/download_archive_service.h"

namespace korvel {

void ResultDownloadIndex::keep(QHash<QString, qsizetype>& map, const QString& key, qsizetype at,
                               const QList<DownloadEntity>& downloads) {
    if (key.isEmpty())
        return;
    const auto found = map.constFind(key);
    if (found == map.cend() || downloads.at(*found).id < downloads.at(at).id)
        map.insert(key, at);
}

ResultDownloadIndex::ResultDownloadIndex(const QList<DownloadEntity>& downloads, const QSet<qint64>& stagedDeletions) {
    for (const DownloadEntity& download : downloads) {
        if (!stagedDeletions.contains(download.id))
            m_downloads.append(download);
    }
    for (qsizetype at = 0; at < m_downloads.size(); ++at) {
        const DownloadEntity& download = m_downloads.at(at);
        // Both addresses answer URL lookups; both video ids answer id lookups.
        for (const QString& url : {download.url, download.sourceUrl}) {
            if (url.isEmpty())
                continue;
            keep(m_byUrl, UrlNormalizer::normalize(url), at, m_downloads);
            if (const std::optional<QString> id = DownloadArchiveService::extractVideoId(url))
                keep(m_byVideoId, *id, at, m_downloads);
        }
    }
}

const DownloadEntity* ResultDownloadIndex::match(const YouTubeSearchResult& result) const {
    if (result.isChannel())
        return nullptr;
    const DownloadEntity* best = nullptr;
    const auto consider = [&](const QHash<QString, qsizetype>& map, const QString& key) {
        const auto found = map.constFind(key);
        if (found != map.cend() && (!best || best->id < m_downloads.at(*found).id))
            best = &m_downloads.at(*found);
    };
    if (const QString key = UrlNormalizer::normalize(result.url); !key.isEmpty())
        consider(m_byUrl, key);
    if (result.id.size() == 11)
        consider(m_byVideoId, result.id);
    return best;
}

} // namespace korvel
