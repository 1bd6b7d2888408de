#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QHash>
#include <QSet>
#include <array>
#include <bitset>
#include <memory>
#include <vector>

namespace korvel {

// Which download each result row shows, without comparing every row with
// every download: the rows' normalised URLs and video ids are gathered once,
// then one pass over the downloads (their keys cached between revisions)
// keeps the newest download holding each of them, through its URL or its
// source URL. Downloads whose deletion is staged are left out.
class ResultDownloadIndex {
public:
    // The newest download found for a key: its id and its place in the
    // downloads the index was built from.
    struct Entry {
        qint64 id = 0;
        qsizetype at = -1;
    };
    // The comparison keys of each download's addresses, kept between
    // revisions so that only new or changed addresses are read again. The
    // entries keep the order of the last list read, so a list whose order
    // did not change is read front to back with no lookup at all.
    class KeyCache {
    public:
        struct Keys {
            qint64 id = 0;
            QString url;
            QString sourceUrl;
            // One of each per address at most.
            QStringList urlKeys;
            QStringList videoIds;
            // The keys' hashes, in the same order, for the index's filter.
            std::array<size_t, 2> urlHashes{};
            std::array<size_t, 2> idHashes{};
        };
        // The keys of the download at `at` of the list being read; the list
        // is read from its start, every download in turn. The reference
        // holds until the next call.
        const Keys& keysAt(qsizetype at, const DownloadEntity& download);
        // Ends the reading of a list of `count` downloads.
        void finishList(qsizetype count);

    private:
        static void refresh(Keys& keys, const DownloadEntity& download);

        std::vector<Keys> m_ordered;
        // Once the list differs from the last one, the entries not yet reached, by id.
        QHash<qint64, Keys> m_rest;
        bool m_reordered = false;
    };

    ResultDownloadIndex() = default;
    ResultDownloadIndex(const QList<YouTubeSearchResult>& results, const DownloadRecords& downloads,
                        const QSet<qint64>& stagedDeletions, KeyCache& cache);

    // The newest matching download; none for a channel or without a match.
    const Entry* match(const YouTubeSearchResult& result) const;

private:
    // The hashes of the keys the rows ask for, one bit each: a download's key
    // whose bit is clear is not asked for, found without reading the key.
    class WantedFilter {
    public:
        void add(size_t hash) { m_bits.set(hash % m_bits.size()); }
        bool mayHold(size_t hash) const { return m_bits.test(hash % m_bits.size()); }

    private:
        std::bitset<4096> m_bits;
    };

    static void keep(QHash<QString, Entry>& wanted, const QString& key, const DownloadEntity& download, qsizetype at);
    static void keepAll(QHash<QString, Entry>& wanted, const WantedFilter& filter, const QStringList& keys,
                        const std::array<size_t, 2>& hashes, const DownloadEntity& download, qsizetype at);

    // Every key the rows ask for, with the newest download found for it (id 0: none yet).
    QHash<QString, Entry> m_byUrl;
    QHash<QString, Entry> m_byVideoId;
};

} // namespace korvel
