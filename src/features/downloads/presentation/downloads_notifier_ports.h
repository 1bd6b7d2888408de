#pragma once

#include "core/errors/result.h"
#include "features/downloads/domain/runtime/download_rows.h"

#include <QCoroTask>
#include <QSet>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// What the downloads notifier reads and writes of the downloads table.
class DownloadQueueStore : public DownloadRows {
public:
    using WatchHandle = std::shared_ptr<void>;

    // Delivers the whole table now and after every committed change until
    // the handle is dropped.
    virtual WatchHandle watchAllDownloads(std::function<void(const QList<DownloadEntity>&)> onDownloads,
                                          std::function<void(std::exception_ptr)> onError) = 0;
    virtual QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() = 0;
    virtual QCoro::Task<Result<std::monostate>> failDownload(qint64 id, QString message) = 0;
    virtual QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) = 0;
    // 1 high, 0 normal, -1 low.
    virtual QCoro::Task<Result<std::monostate>> updatePriority(qint64 id, int priority) = 0;
    virtual QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) = 0;
};

// The start of a row by its engine, with the plan built from the current
// settings. Answers the plan's container label ("" when it has none), or
// fails with the error that stopped it (an unreadable saved plan fails with
// SavedPlanIncompatible, a late browser cookie copy with CookieSnapshotTimedOut).
class DownloadLauncher {
public:
    virtual ~DownloadLauncher() = default;
    // A queued row: no back-off, no retry attempt counted.
    virtual QCoro::Task<Result<QString>> launchQueued(DownloadEntity row) = 0;
    // A retry; `manual` resets an exhausted budget, an automatic one counts
    // an attempt.
    virtual QCoro::Task<Result<QString>> retry(DownloadEntity row, bool manual) = 0;
};

// The saved plan of a row was written by a version this one cannot read.
class SavedPlanIncompatible final : public std::exception {
public:
    const char* what() const noexcept override { return "incompatible saved download plan"; }
};

// The browser's cookies could not be copied in time for a start.
class CookieSnapshotTimedOut final : public std::exception {
public:
    const char* what() const noexcept override { return "browser cookie snapshot timed out"; }
};

// How long a row spent in each phase of its run, for telemetry.
struct DownloadRunTimes {
    std::optional<Instant> startedAt;
    std::optional<Instant> firstBytesAt;
    std::optional<Instant> postProcessFirstStartedAt;
};

// The follow-ups of status transitions that live outside the notifier:
// telemetry, notifications, completion actions and thumbnails. Every call is
// made once per transition, in list order, before the new list is published.
class DownloadTransitionEffects {
public:
    virtual ~DownloadTransitionEffects() = default;
    virtual void downloadAdded(const DownloadEntity&) {}
    virtual void downloadStarted(const DownloadEntity&) {}
    virtual void downloadCompleted(const DownloadEntity&, const DownloadRunTimes&) {}
    virtual void downloadCancelled(const DownloadEntity&, const DownloadRunTimes&, DownloadStatus) {}
    // `recovering`: an automatic recovery follows, so the failure is not final.
    virtual void downloadFailed(const DownloadEntity&, const DownloadRunTimes&, bool /*recovering*/) {}
    virtual void thumbnailWanted(const DownloadEntity&) {}
    virtual void thumbnailOrphaned(qint64 /*id*/, const QString& /*localPath*/) {}
    // An automatic recovery gave up: the failure is final after all.
    virtual void recoveryGaveUp(qint64 /*id*/) {}
};

} // namespace korvel
