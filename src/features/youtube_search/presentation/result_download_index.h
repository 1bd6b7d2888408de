#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace korvel {

// Which download a result row shows, looked up instead of compared against
// every download: built once per downloads revision, it maps each
// normalised URL, normalised source URL and video id to the newest download
// holding it. Downloads whose deletion is staged are left out.
class ResultDownloadIndex {
public:
    ResultDownloadIndex() = default;
    ResultDownloadIndex(const QList<DownloadEntity>& downloads, const QSet<qint64>& stagedDeletions);

    // The newest matching download; none for a channel or without a match.
    const DownloadEntity* match(const YouTubeSearchResult& result) const;

private:
    static void keep(QHash<QString, qsizetype>& map, const QString& key, qsizetype at,
                     const QList<DownloadEntity>& downloads);

    QList<DownloadEntity> m_downloads;
    QHash<QString, qsizetype> m_byUrl;
    QHash<QString, qsizetype> m_byVideoId;
};

} // namespace korvel
