#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>
#include <variant>

namespace korvel {

// The store's side of removing a download: the gated cancel and delete, and
// the player's resume position of a deleted row. Each answers a Result; a
// refusal carries the readable reason.
class DownloadRemovalCommands {
public:
    virtual ~DownloadRemovalCommands() = default;
    virtual QCoro::Task<Result<std::monostate>> cancel(qint64 id) = 0;
    virtual QCoro::Task<Result<std::monostate>> deleteDownload(qint64 id, bool deleteFile, bool completedOnly) = 0;
    // Never fails.
    virtual void clearWatchProgress(qint64 id) = 0;
};

// The timer of a row's automatic retry.
class ScheduledRetries {
public:
    virtual ~ScheduledRetries() = default;
    virtual void cancelScheduled(qint64 id) = 0;
};

// A row's recovery under way: a newer request (pause, cancel, delete) ends it.
class RowRecoveries {
public:
    virtual ~RowRecoveries() = default;
    virtual void invalidateRecovery(qint64 id) = 0;
};

// The queue's hold on a row: a replay parked until a slot frees, and the
// user's request that the row start as soon as one does.
class QueuedRowStarts {
public:
    virtual ~QueuedRowStarts() = default;
    virtual void dropParked(qint64 id) = 0;
    virtual void forgetStartRequest(qint64 id) = 0;
};

// The local thumbnail file a deleted row leaves behind (`localPath` may be empty).
class OrphanedThumbnails {
public:
    virtual ~OrphanedThumbnails() = default;
    virtual void thumbnailOrphaned(qint64 id, const QString& localPath) = 0;
};

} // namespace korvel
