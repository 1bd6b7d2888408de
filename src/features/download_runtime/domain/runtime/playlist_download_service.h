#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel {

struct DownloadEntity;

// Tells apart the URLs of a batch that name the same video.
class PlaylistDownloadService final {
public:
    // The first of each group of equivalent URLs, as given, in input order.
    static QStringList deduplicateUrls(const QStringList& urls);
    // The completed downloads the playlist's URLs already have, in URL order;
    // among several for one URL, the one that belongs to the playlist wins.
    static QList<qint64> completedDownloadIdsFor(const QStringList& urls,
                                                 const DownloadRecords& downloads,
                                                 const QString& playlistId);
    // Only ever compared, never shown or stored.
    static QString normaliseUrl(const QString& url);
};

} // namespace korvel
