/*
 * Runs the background poll as coroutines behind one timer handle. start() launches recover(),
 * which settles interrupted admissions and then arms a single shot; its callback runs the first
 * tick and puts a periodic timer in its place. tick() lets one poll run at a time and logs what
 * pollDueSources() throws, so a failed poll does not end the series. The service may be destroyed
 * while a coroutine waits, so each coroutine tests its Lifetime before it touches members after a
 * suspension.
 */
#include "features/following/presentation/subscription_poll_service.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/platform/clock.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/following/domain/channel_subscription_repository.h"
#include "features/following/domain/following_store.h"
#include "features/following/presentation/channel_subscription_notifier.h"

#include <QPointer>

namespace korvel {

namespace {
using namespace Qt::Literals::StringLiterals;
}

SubscriptionPollService::SubscriptionPollService(std::shared_ptr<FollowingStore> store,
                                                 CurrentValue<ChannelSubscriptionNotifier> notifier,
                                                 CurrentValue<Repository> repository,
                                                 std::shared_ptr<TimerSource> timers,
                                                 std::shared_ptr<const Clock> clock,
                                                 std::chrono::seconds tickInterval, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_notifier(notifier)
    , m_repository(repository)
    , m_timers(std::move(timers))
    , m_clock(std::move(clock))
    , m_tickInterval(tickInterval)
{
}

SubscriptionPollService::~SubscriptionPollService() = default;

void SubscriptionPollService::start()
{
    if (m_started)
        return;
    m_started = true;
    ++m_generation;
    m_timer.reset();
    detach(recover(m_generation), this);
}

QCoro::Task<> SubscriptionPollService::recover(int generation)
{
    const Lifetime life(this);
    // The local pointer keeps the store alive across the await even if the service, and m_store
    // with it, goes away.
    const std::shared_ptr<FollowingStore> store = m_store;
    const Caught<qint64> recovered = co_await caught(store->recoverInterruptedAdmissions());
    // A failed recovery is only logged: the timer is still armed below.
    if (recovered.isFailure())
        appLogger().warning(u"[SubscriptionPoll] admission recovery deferred: "_s + errorText(recovered.exceptionOrNull()));
    else if (recovered.dataOrThrow() > 0)
        appLogger().info(u"[SubscriptionPoll] recovered "_s + QString::number(recovered.dataOrThrow()) +
                         u" interrupted admission(s)"_s);
    // A recovery that ends for an older start schedules nothing.
    if (!life || !m_started || generation != m_generation)
        co_return;
    // The first tick comes one full interval after recovery ends. The periodic handle is assigned
    // last, because it replaces the handle whose callback is running.
    m_timer = m_timers->singleShot(m_tickInterval, [this, life] {
        if (!life)
            return;
        detach(tick(), this);
        m_timer = m_timers->periodic(m_tickInterval, [this, life] {
            if (life)
                detach(tick(), this);
        });
    });
}

QCoro::Task<> SubscriptionPollService::tick()
{
    // A tick that finds the previous one still running is skipped, not queued.
    if (m_polling)
        co_return;
    // Set before the first suspension, so a timer tick that fires during the poll finds it true.
    m_polling = true;
    const Lifetime life(this);
    // The exception is caught as a value so that the reset below is reached; a flag left true
    // would make later ticks return at once.
    const Caught<void> polled = co_await caught(pollDueSources());
    if (polled.isFailure())
        appLogger().warning(u"[SubscriptionPoll] Poll failed"_s, polled.exceptionOrNull(), currentStackTrace());
    if (life)
        m_polling = false;
}

QCoro::Task<> SubscriptionPollService::pollDueSources()
{
    const Lifetime life(this);
    // Held for the whole tick, so the announcement and the admissions go to the same notifier.
    const std::shared_ptr<ChannelSubscriptionNotifier> notifier = m_notifier();
    const std::shared_ptr<FollowingStore> store = m_store;
    // What the previous tick's checks stored is announced now.
    co_await notifier->deliverPendingNotifications();
    const SubscriptionScanSchedule schedule = co_await store->getScanSchedule();
    // A schedule without an interval ends the tick here, after the pending notifications went out.
    if (!life || !scheduleInterval(schedule))
        co_return;
    const QList<SubscribedChannel> due = co_await store->getDueSubscriptions(toUtcDateTime(m_clock->now()));
    if (!life || due.isEmpty())
        co_return;
    const std::shared_ptr<ChannelSubscriptionRepository> repository =
        co_await m_repository()->future();
    if (!life)
        co_return;
    // The rest uses locals alone, so no further lifetime test is needed.
    int found = 0;
    QStringList ids;
    // Five due sources run as 0 with 1, 2 with 3, then 4 alone. A QCoro task starts when it is
    // called, so both checks of a pair are under way before the first await.
    for (qsizetype start = 0; start < due.size(); start += 2) {
        auto first = repository->checkChannel(due[start].channelId, schedule);
        std::optional<QCoro::Task<Result<SubscriptionCheckResult>>> second;
        if (start + 1 < due.size())
            second.emplace(repository->checkChannel(due[start + 1].channelId, schedule));
        // A failed check was recorded with its back-off by the repository.
        const Result<SubscriptionCheckResult> a = co_await std::move(first);
        // A failed check has no data and counts as zero new items.
        found += a.dataOrNull().value_or(SubscriptionCheckResult{}).newItemCount;
        if (second) {
            const Result<SubscriptionCheckResult> b = co_await std::move(*second);
            found += b.dataOrNull().value_or(SubscriptionCheckResult{}).newItemCount;
        }
    }
    // All due ids are passed on, including those whose check failed or found nothing.
    for (const SubscribedChannel& source : due)
        ids.append(source.channelId);
    co_await notifier->admitAutomaticDownloads(ids);
    appLogger().debug(u"[SubscriptionPoll] checked "_s + QString::number(due.size()) + u" due source(s), "_s
                      + QString::number(found) + u" new"_s);
}

} // namespace korvel
