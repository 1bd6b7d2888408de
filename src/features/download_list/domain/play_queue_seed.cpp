/*
 * Picks the list a play queue starts from when a download is opened, either from the library
 * groups holding it or from the downloads sharing its source-execution group id. An empty seed
 * means no list of at least two was found.
 */
#include "features/download_list/domain/play_queue_seed.h"

#include "features/download_runtime/domain/runtime/download_group_ids.h"

#include <algorithm>

namespace korvel::PlaylistQueueSeeds {

namespace {

int positionOf(const DownloadRecords& list, qint64 id) {
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

PlaylistQueueSeed selectPlaylistLibraryQueueSeed(const std::optional<QString>& activeGroupKey,
                                                 const DownloadEntity& download,
                                                 const QList<PlaylistLibraryEntry>& items) {
    // The active group is tried first, as one download can sit in several groups. Pointers avoid
    // copying entries and stay valid because items outlives the call.
    QList<const PlaylistLibraryEntry*> ordered;
    if (activeGroupKey) {
        for (const PlaylistLibraryEntry& item : items) {
            if (item.key == *activeGroupKey)
                ordered.append(&item);
        }
    }
    for (const PlaylistLibraryEntry& item : items) {
        if (!activeGroupKey || item.key != *activeGroupKey)
            ordered.append(&item);
    }
    for (const PlaylistLibraryEntry* item : ordered) {
        const int position = positionOf(item->downloads, download.id);
        if (item->downloads.size() > 1 && position >= 0)
            return {item->downloads, position};
    }
    return {};
}

PlaylistQueueSeed selectPlaylistQueueSeed(const DownloadRecords& downloads, const DownloadEntity& download) {
    const QString playlistId = download.playlistId.value_or(QString());
    if (playlistId.isEmpty() || !DownloadGroupIds::isSourceExecutionGroupId(playlistId))
        return {};
    QList<DownloadEntity> siblings;
    for (const DownloadEntity& d : downloads) {
        if (d.playlistId == download.playlistId)
            siblings.append(d);
    }
    if (siblings.size() < 2)
        return {};
    std::stable_sort(siblings.begin(), siblings.end(), [](const DownloadEntity& a, const DownloadEntity& b) {
        // Downloads without an index sort after those numbered below 999999, then by filename;
        // full ties keep their list order.
        const qint64 ia = a.playlistIndex.value_or(999999);
        const qint64 ib = b.playlistIndex.value_or(999999);
        return ia != ib ? ia < ib : a.filename < b.filename;
    });
    // The opened download may be absent from the list; the -1 then becomes 0 and the queue starts
    // at its first entry.
    return {siblings, std::max(0, positionOf(siblings, download.id))};
}

} // namespace korvel::PlaylistQueueSeeds
