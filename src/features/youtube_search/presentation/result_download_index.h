#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QHash>
#include <QSet>
#include <memory>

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
    // revisions so that only new or changed addresses are read again.
    class KeyCache {
    public:
        struct Keys {
            QString url;
            QString sourceUrl;
            QStringList urlKeys;
            QStringList videoIds;
        };
        const Keys& keysOf(const DownloadEntity& download);

    private:
        QHash<qint64, Keys> m_keys;
    };

    ResultDownloadIndex() = default;
    ResultDownloadIndex(const QList<YouTubeSearchResult>& results, const QList<DownloadEntity>& downloads,
                        const QSet<qint64>& stagedDeletions, KeyCache& cache);

    // The newest matching download; none for a channel or without a match.
    const Entry* match(const YouTubeSearchResult& result) const;

private:
    static void keep(QHash<QString, Entry>& wanted, const QString& key, const DownloadEntity& download, qsizetype at);

    // Every key the rows ask for, with the newest download found for it (id 0: none yet).
    QHash<QString, Entry> m_byUrl;
    QHash<QString, Entry> m_byVideoId;
};

} // namespace korvel
