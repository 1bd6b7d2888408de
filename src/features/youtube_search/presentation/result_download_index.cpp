/*
 * Finds the newest download for each search result by normalised URL or video id. The constructor
 * first enters the keys the results ask for, then passes once over the downloads, taking their
 * keys from the KeyCache and filling the wanted entries. match() afterwards only looks up those
 * entries. The cache is shared state that outlives one index, so every pass must read the list
 * from its start and close it with finishList().
 */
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

// The seed is fixed because hashes stored in the cache are compared with those of filters built
// later.
size_t keyHash(const QString& key) { return qHash(key, 0); }

} // namespace

void ResultDownloadIndex::KeyCache::refresh(Keys& keys, const DownloadEntity& download) {
    // Empty urlKeys mean the entry was never filled, as with a default one from keysAt(), so
    // matching fields alone do not count as read.
    if (keys.id == download.id && !keys.urlKeys.isEmpty() && sameText(keys.url, download.url) &&
        sameText(keys.sourceUrl, download.sourceUrl))
        return;
    keys = {download.id, download.url, download.sourceUrl, {}, {}, {}, {}};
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
    // Two addresses give at most two keys of each kind, which is what the hash arrays hold.
    for (qsizetype i = 0; i < keys.urlKeys.size(); ++i)
        keys.urlHashes[size_t(i)] = keyHash(keys.urlKeys.at(i));
    for (qsizetype i = 0; i < keys.videoIds.size(); ++i)
        keys.idHashes[size_t(i)] = keyHash(keys.videoIds.at(i));
}

const ResultDownloadIndex::KeyCache::Keys& ResultDownloadIndex::KeyCache::keysAt(qsizetype at,
                                                                                 const DownloadEntity& download) {
    // Suppose the last list was 9, 7, 5 and the new one is 9, 8, 7, 5. Place 0 matches; at place
    // 1, 7 is not 8, so 7 and 5 move to m_rest and m_ordered is cut to 9. Then 8 gets fresh keys,
    // while 7 and 5 are taken back by id with theirs.
    if (!m_reordered) {
        if (at < qsizetype(m_ordered.size()) && m_ordered[size_t(at)].id == download.id) {
            refresh(m_ordered[size_t(at)], download);
            return m_ordered[size_t(at)];
        }
        // The list differs from here on: the entries left are found by id.
        m_reordered = true;
        for (size_t i = size_t(at); i < m_ordered.size(); ++i)
            m_rest.insert(m_ordered[i].id, std::move(m_ordered[i]));
        m_ordered.resize(size_t(at));
    }
    // take() gives default Keys for an unknown id, which refresh() then fills. Growing the vector
    // may move its entries, which ends earlier references.
    Keys& keys = m_ordered.emplace_back(m_rest.take(download.id));
    refresh(keys, download);
    return keys;
}

void ResultDownloadIndex::KeyCache::finishList(qsizetype count) {
    // A list that is only a shorter start of the last one never shows a difference, so its surplus
    // entries are dropped here.
    if (qsizetype(m_ordered.size()) > count)
        m_ordered.resize(size_t(count));
    m_rest.clear();
    m_reordered = false;
}

void ResultDownloadIndex::keep(QHash<QString, Entry>& wanted, const QString& key, const DownloadEntity& download,
                               qsizetype at) {
    const auto found = wanted.find(key);
    // A key missing from the map came through the filter by a shared bit and is ignored. The
    // higher id counts as newer: from 0, download 12 is kept, and a later 7 leaves it in place.
    if (found != wanted.end() && found->id < download.id)
        *found = {download.id, at};
}

void ResultDownloadIndex::keepAll(QHash<QString, Entry>& wanted, const WantedFilter& filter, const QStringList& keys,
                                  const std::array<size_t, 2>& hashes, const DownloadEntity& download,
                                  qsizetype at) {
    // Hashes 5 and 4101 share bit 5 of the 4096, so a set bit only means the key may be wanted;
    // keep() settles it.
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (filter.mayHold(hashes.at(i)))
            keep(wanted, keys.at(i), download, at);
}

ResultDownloadIndex::ResultDownloadIndex(const QList<YouTubeSearchResult>& results,
                                         const DownloadRecords& downloads, const QSet<qint64>& stagedDeletions,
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
        // match() applies the same length test, so an id is looked up only if it could have been
        // entered here.
        if (result.id.size() == 11) {
            m_byVideoId.insert(result.id, {});
            ids.add(keyHash(result.id));
        }
    }
    if (m_byUrl.isEmpty() && m_byVideoId.isEmpty())
        return;
    for (qsizetype at = 0; at < downloads.size(); ++at) {
        const DownloadEntity& download = downloads.at(at);
        // Keys are read even for staged deletions, because the cache needs each download at its
        // place; skipping one would put the order out of step.
        const KeyCache::Keys& keys = cache.keysAt(at, download);
        if (stagedDeletions.contains(download.id))
            continue;
        keepAll(m_byUrl, urls, keys.urlKeys, keys.urlHashes, download, at);
        keepAll(m_byVideoId, ids, keys.videoIds, keys.idHashes, download, at);
    }
    cache.finishList(downloads.size());
}

const ResultDownloadIndex::Entry* ResultDownloadIndex::match(const YouTubeSearchResult& result) const {
    if (result.isChannel())
        return nullptr;
    const Entry* best = nullptr;
    const auto consider = [&best](const QHash<QString, Entry>& map, const QString& key) {
        const auto found = map.constFind(key);
        // Id 0 marks a wanted key that no download holds. If the URL finds download 4 and the
        // video id finds 9, the result is 9.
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
