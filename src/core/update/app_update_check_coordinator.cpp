/*
 * Runs the check given at construction and books the next one when it ends, even if it failed or
 * threw. Timer and direct callers both enter through checkNow, which drops the pending timer and
 * goes through the shared m_inFlight.
 */
#include "core/update/app_update_check_coordinator.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {
constexpr auto interval = std::chrono::seconds(900);
}

AppUpdateCheckCoordinator::AppUpdateCheckCoordinator(Check check, std::chrono::seconds jitter,
                                                     std::shared_ptr<TimerSource> timers)
    : m_check(std::move(check))
    , m_jitter(jitter)
    , m_timers(std::move(timers))
{
    if (jitter < std::chrono::seconds(0) || jitter > std::chrono::seconds(60))
        throw std::invalid_argument("jitter: must be between zero and one minute");
}

void AppUpdateCheckCoordinator::start()
{
    if (m_started)
        return;
    m_started = true;
    schedule(std::chrono::seconds(0));
}

void AppUpdateCheckCoordinator::schedule(std::chrono::seconds delay)
{
    if (m_pending)
        m_pending->cancel();
    // checkNow drops the fired timer's handle; timer sources allow that from the callback.
    m_pending = m_timers->singleShot(delay, [this] { detach(checkNow(), nullptr); });
}

QCoro::Task<AppUpdateCheckOutcome> AppUpdateCheckCoordinator::checkNow()
{
    if (m_pending) {
        m_pending->cancel();
        m_pending.reset();
    }
    auto joined = m_inFlight.run([this] { return runCheck(); });
    co_return co_await std::move(joined);
}

QCoro::Task<AppUpdateCheckOutcome> AppUpdateCheckCoordinator::runCheck()
{
    // Taken before the first suspension, because this object may be gone when the check returns;
    // members are touched again only if life still holds.
    const Lifetime life(m_scope);
    AppUpdateCheckOutcome outcome = AppUpdateCheckOutcome::failed;
    try {
        outcome = co_await m_check();
    } catch (...) {
        outcome = AppUpdateCheckOutcome::failed;
    }
    if (!life)
        co_return outcome;
    // With a jitter of 30 s the next check starts 930 s after this one ended; a failure brings no
    // earlier retry.
    schedule(std::chrono::duration_cast<std::chrono::seconds>(interval + m_jitter));
    co_return outcome;
}

} // namespace korvel
