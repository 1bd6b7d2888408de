#include "features/youtube_search/presentation/result_download_index.h"

#include "core/utils/url/url_normalizer.h"
#include "features/download_runtime/domain/runtime/download_archive_service.h"

namespace korvel {

namespace {

// The same text: a row the downloads list did not change still shares its
// address's buffer with the cached copy, so most checks end at the pointer.
bool sameText(const QString& cached, const QString& current) {
    return (cached.constData() == current.constData() && cached.size() == current.size()) || cached == current;
}

size_t keyHash(const QString& key) { return qHash(key, 0); }

} // namespace

const ResultDownloadIndex::KeyCache::Keys& ResultDownloadIndex::KeyCache::keysOf(const DownloadEntity& download) {
    Keys& keys = m_keys[download.id];
    if (!keys.urlKeys.isEmpty() && sameText(keys.url, download.url) && sameText(keys.sourceUrl, download.sourceUrl))
        return keys;
    keys = {download.url, download.sourceUrl, {}, {}, {}, {}};
    // Both addresses answer URL lookups; both video ids answer id lookups.
    for (const QString& url : {download.url, download.sourceUrl}) {
        if (url.isEmpty())
            continue;
        keys.urlKeys.append(UrlNormalizer::normalize(url));
        if (const std::optional<QString> id = DownloadArchiveService::extractVideoId(url))
            keys.videoIds.append(*id);
    }
    // An entry without keys is read again next time; one empty key marks it read.
    if (keys.urlKeys.isEmpty())
        keys.urlKeys.append(QString());
    for (const QString& key : std::as_const(keys.urlKeys))
        keys.urlHashes.append(keyHash(key));
    for (const QString& id : std::as_const(keys.videoIds))
        keys.idHashes.append(keyHash(id));
    return keys;
}

void ResultDownloadIndex::keep(QHash<QString, Entry>& wanted, const QString& key, const DownloadEntity& download,
                               qsizetype at) {
    const auto found = wanted.find(key);
    if (found != wanted.end() && found->id < download.id)
        *found = {download.id, at};
}

void ResultDownloadIndex::keepAll(QHash<QString, Entry>& wanted, const WantedFilter& filter, const QStringList& keys,
                                  const QList<size_t>& hashes, const DownloadEntity& download, qsizetype at) {
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (filter.mayHold(hashes.at(i)))
            keep(wanted, keys.at(i), download, at);
}

ResultDownloadIndex::ResultDownloadIndex(const QList<YouTubeSearchResult>& results,
                                         const QList<DownloadEntity>& downloads, const QSet<qint64>& stagedDeletions,
                                         KeyCache& cache) {
    WantedFilter urls;
    WantedFilter ids;
    for (const YouTubeSearchResult& result : results) {
        if (result.isChannel())
            continue;
        if (const QString key = UrlNormalizer::normalize(result.url); !key.isEmpty()) {
            m_byUrl.insert(key, {});
            urls.add(keyHash(key));
        }
        if (result.id.size() == 11) {
            m_byVideoId.insert(result.id, {});
            ids.add(keyHash(result.id));
        }
    }
    if (m_byUrl.isEmpty() && m_byVideoId.isEmpty())
        return;
    for (qsizetype at = 0; at < downloads.size(); ++at) {
        const DownloadEntity& download = downloads.at(at);
        if (stagedDeletions.contains(download.id))
            continue;
        const KeyCache::Keys& keys = cache.keysOf(download);
        keepAll(m_byUrl, urls, keys.urlKeys, keys.urlHashes, download, at);
        keepAll(m_byVideoId, ids, keys.videoIds, keys.idHashes, download, at);
    }
}

const ResultDownloadIndex::Entry* ResultDownloadIndex::match(const YouTubeSearchResult& result) const {
    if (result.isChannel())
        return nullptr;
    const Entry* best = nullptr;
    const auto consider = [&best](const QHash<QString, Entry>& map, const QString& key) {
        const auto found = map.constFind(key);
        if (found != map.cend() && found->id != 0 && (!best || best->id < found->id))
            best = &*found;
    };
    if (const QString key = UrlNormalizer::normalize(result.url); !key.isEmpty())
        consider(m_byUrl, key);
    if (result.id.size() == 11)
        consider(m_byVideoId, result.id);
    return best;
}

} // namespace korvel
