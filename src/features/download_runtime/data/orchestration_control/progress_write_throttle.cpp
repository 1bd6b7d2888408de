/*
 * Paces progress writes per row with two records: the rows being written now and the end time of
 * each recent write. Samples pass through the due check and are dropped if early, while final
 * writes only wait their turn; both then go through the same write step, which updates the
 * records.
 */
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"

#include "core/errors/result.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/hook_task.h"

#include <stdexcept>

namespace korvel {

ProgressWriteThrottle::ProgressWriteThrottle(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers)
    : m_clock(std::move(clock))
    , m_timers(std::move(timers)) {
    if (!m_clock || !m_timers)
        throw std::invalid_argument("ProgressWriteThrottle needs a clock and timers");
}

bool ProgressWriteThrottle::isDue(qint64 downloadId) const {
    if (m_writing.contains(downloadId))
        return false;
    // With a last write ended at 10.0 s, a sample at 10.9 s is dropped and one at 11.0 s is
    // written.
    const auto last = m_lastWriteEnd.constFind(downloadId);
    if (last == m_lastWriteEnd.constEnd())
        return true;
    // A wall clock set back must not hold the row's writes until it catches up.
    const auto elapsed = m_clock->now() - *last;
    return elapsed >= kInterval || elapsed < Microseconds::zero();
}

QCoro::Task<bool> ProgressWriteThrottle::writeIfDue(qint64 downloadId, Write write) {
    if (!isDue(downloadId))
        co_return false;
    auto writing = writeNow(downloadId, std::move(write));
    co_await std::move(writing);
    co_return true;
}

QCoro::Task<> ProgressWriteThrottle::writeFinal(qint64 downloadId, Write write) {
    auto self = shared_from_this();
    // Nothing suspends between the last look and the insert in writeNow, so two final writes
    // waiting on one row still go one after the other.
    while (m_writing.contains(downloadId))
        co_await m_timers->delay(kInFlightLook);
    auto writing = writeNow(downloadId, std::move(write));
    co_await std::move(writing);
}

QCoro::Task<> ProgressWriteThrottle::writeNow(qint64 downloadId, Write write) {
    auto self = shared_from_this();
    m_writing.insert(downloadId);
    auto writing = hookTask(std::move(write));
    // The error is held back until the row is unmarked; otherwise a failed write would block later
    // samples and leave writeFinal waiting forever. A failed write also starts a new second.
    const Caught<void> written = co_await caught(std::move(writing));
    m_writing.remove(downloadId);
    const Instant end = m_clock->now();
    // A row whose second has passed is as good as unknown: kept no longer.
    m_lastWriteEnd.removeIf([&](QHash<qint64, Instant>::iterator entry) {
        return end - entry.value() >= kInterval || end < entry.value();
    });
    m_lastWriteEnd.insert(downloadId, end);
    if (written.isFailure())
        std::rethrow_exception(written.exceptionOrNull());
}

} // namespace korvel
