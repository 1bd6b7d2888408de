#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <exception>
#include <optional>

namespace korvel {

// How the engine runs a retry of a row.
struct RetryLaunch {
    // The user asked: a spent retry budget is reset.
    bool manual = false;
    // A companion-browser row runs again with the browser's recipe.
    bool browserRecipeFallback = false;
    // The attempt counts against the retry budget.
    bool consumeRetryAttempt = true;
    // Every partial is discarded and the file is fetched from the start.
    bool restartFromBeginning = false;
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
    // A retry; see RetryLaunch.
    virtual QCoro::Task<Result<QString>> retry(DownloadEntity row, RetryLaunch launch) = 0;
    // A scheduled row, with its share of the bandwidth in bytes per second.
    virtual QCoro::Task<Result<QString>> launchScheduled(DownloadEntity row, std::optional<qint64> maxSpeedBytes) {
        Q_UNUSED(maxSpeedBytes);
        co_return co_await launchQueued(std::move(row));
    }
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

} // namespace korvel
