/*
 * Runs one task over and over on a single-shot timer: starting stores the task and wakes it, and a
 * finished run arms the timer for the due time it gave. A generation number, raised by each stop,
 * turns timers and runs of an earlier start stale. The in-flight flag is kept across a restart, so
 * two runs never overlap.
 */
#include "features/download_runtime/domain/runtime/download_scheduler_service.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

namespace korvel {

DownloadSchedulerService::DownloadSchedulerService(std::shared_ptr<TimerSource> timers,
                                                   std::shared_ptr<const Clock> clock, ErrorCallback onError)
    : m_timers(std::move(timers))
    , m_clock(std::move(clock))
    , m_onError(std::move(onError))
{
    m_context.setObjectName(QStringLiteral("DownloadSchedulerService"));
}

void DownloadSchedulerService::start(DueWork task)
{
    stop();
    m_task = std::move(task);
    m_running = true;
    wake();
}

void DownloadSchedulerService::wake()
{
    if (!m_running)
        return;
    if (m_inFlight) {
        // The running task may already have read its work, so the wake is kept and served once
        // that run ends.
        m_wakeRequested = true;
        return;
    }
    // The run happens on a later turn of the loop, never inside the caller.
    arm(Microseconds::zero(), m_generation);
}

void DownloadSchedulerService::stop()
{
    ++m_generation;
    m_running = false;
    m_wakeRequested = false;
    m_timer.reset();
    m_task = nullptr;
}

void DownloadSchedulerService::arm(Microseconds delay, int generation)
{
    m_timer = m_timers->singleShot(delay, [weak = weak_from_this(), generation] {
        // The run outlives this callback; it keeps the scheduler only weakly.
        if (const auto self = weak.lock())
            detach(self->runAndRearm(generation), &self->m_context);
    });
}

QCoro::Task<> DownloadSchedulerService::runAndRearm(int generation)
{
    m_timer.reset();
    if (!m_running || generation != m_generation || !m_task || m_inFlight)
        co_return;
    // The scheduler can be destroyed while the task is suspended; this is checked before a member
    // is touched again.
    const Lifetime life(this);
    m_inFlight = true;
    // The copy keeps a coroutine lambda's captures alive while its run is
    // suspended, even when the scheduler is restarted with another task.
    const DueWork task = m_task;
    const Caught<std::optional<Instant>> worked = co_await caught(task());
    if (!life)
        co_return;
    std::optional<Instant> due = worked.dataOrNull().value_or(std::nullopt);
    if (worked.isFailure()) {
        const std::exception_ptr failure = worked.exceptionOrNull();
        const Caught<void> reported = runCatchingSync([&] { m_onError(failure); });
        if (reported.isFailure()) {
            m_inFlight = false;
            std::rethrow_exception(reported.exceptionOrNull());
        }
        due = m_clock->now() + fallbackDelay;
    }
    m_inFlight = false;

    if (m_running && generation == m_generation) {
        if (m_wakeRequested) {
            m_wakeRequested = false;
            wake();
        } else if (due) {
            const Microseconds wait = *due - m_clock->now();
            // A due time that is not in the future waits the fallback delay, so a task that keeps
            // giving a past time cannot spin the loop: due 5 s ago means 30 s from now.
            arm(wait > Microseconds::zero() ? wait : Microseconds(fallbackDelay), generation);
        }
    } else if (m_running && m_wakeRequested) {
        // A restart during the run left its first wake here; this old run hands over to the new
        // task.
        m_wakeRequested = false;
        wake();
    }
}

} // namespace korvel
