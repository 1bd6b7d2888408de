#pragma once

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <QSet>
#include <memory>

namespace korvel {

// The one summary of running work that the close button, the tray, the
// update install and the quit confirmation read.
struct ActiveWorkActivity {
    int sourceExecutions = 0;
    int downloads = 0;
    int conversions = 0;
    int unpausableDownloads = 0;

    bool hasActiveWork() const { return sourceExecutions + downloads + conversions > 0; }
    // Work that an update install can neither pause nor resume.
    bool blocksMandatoryInstall() const { return conversions + unpausableDownloads > 0; }
    int taskCountWithoutConversions() const { return sourceExecutions + downloads; }
    bool operator==(const ActiveWorkActivity&) const = default;
};

// Builds the summary from raw counts without counting a download twice.
// Throws std::invalid_argument "Active work counts must be internally
// consistent." for negative or contradictory counts.
ActiveWorkActivity summarizeActiveWork(int conversionCount, const QSet<qint64>& liveDownloadIds,
                                       int activeExecutionCount, int executionsWaitingForProbe,
                                       int nativeDownloadCount, const QSet<qint64>& executionDownloadIds,
                                       int activeUnpausableDownloadCount = 0);

// The task's outcome, or ProcessTimeoutException when it takes longer than
// the limit (the task itself runs on, unread).
template <class T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, std::shared_ptr<TimerSource> timers);

// The probe unchanged when an authoritative answer is required, otherwise
// limited to 2 s (a time-out fails it with ProcessTimeoutException).
template <class T>
QCoro::Task<T> boundedActivityProbe(QCoro::Task<T> probe, bool requireAuthoritative, std::shared_ptr<TimerSource> timers);

} // namespace korvel

#include "core/services/work_admission/bounded_activity_probe.inl" // IWYU pragma: export
