#pragma once

#include <QList>

namespace korvel {

// What one retry of an execution's items set in motion.
struct PlaylistExecutionRetryBatch {
    // Existing downloads to restart, in linked order.
    QList<qint64> downloadIds;
    // Items sent back to be prepared again because their downloads are gone.
    qint64 reopenedItemCount = 0;
    // Live-watch items watched again.
    qint64 rearmedLiveItemCount = 0;

    bool operator==(const PlaylistExecutionRetryBatch&) const = default;

    bool isEmpty() const { return downloadIds.isEmpty() && reopenedItemCount == 0 && rearmedLiveItemCount == 0; }
    qint64 total() const { return downloadIds.size() + reopenedItemCount + rearmedLiveItemCount; }
};

} // namespace korvel
