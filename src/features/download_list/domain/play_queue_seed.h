#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// A playlist library group as the queue seed reads it.
struct PlaylistLibraryEntry {
    QString key; // kind name, ":" and id
    QList<DownloadEntity> downloads;
};

// A play-queue proposal: the downloads in queue order and where the opened one sits.
struct PlaylistQueueSeed {
    QList<DownloadEntity> downloads;
    int startIndex = 0;
    bool isEmpty() const { return downloads.isEmpty(); }
};

namespace PlaylistQueueSeeds {
PlaylistQueueSeed selectPlaylistLibraryQueueSeed(const std::optional<QString>& activeGroupKey,
                                                 const DownloadEntity& download,
                                                 const QList<PlaylistLibraryEntry>& items);
PlaylistQueueSeed selectPlaylistQueueSeed(const DownloadRecords& downloads, const DownloadEntity& download);
} // namespace PlaylistQueueSeeds

} // namespace korvel
