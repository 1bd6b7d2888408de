#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"
#include "core/providers/current_value.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class ChannelSubscriptionNotifier;
class ChannelSubscriptionRepository;
class Clock;
class FollowingStore;

// Checks followed sources in the background while the app runs: once a
// minute (the period it is given) it announces what earlier checks stored, checks the sources the
// scan schedule makes due, two at a time, and admits their automatic
// downloads. Before its first tick it settles admissions that the previous
// run left half done. Each tick reads the notifier and the repository as
// they are then, so a repository rebuilt with a new tool is the one it uses.
class SubscriptionPollService final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTickInterval{60};

    using Repository = AsyncValue<std::shared_ptr<ChannelSubscriptionRepository>>;

    SubscriptionPollService(std::shared_ptr<FollowingStore> store,
                            CurrentValue<ChannelSubscriptionNotifier> notifier, CurrentValue<Repository> repository,
                            std::shared_ptr<TimerSource> timers, std::shared_ptr<const Clock> clock,
                            std::chrono::seconds tickInterval = kTickInterval, QObject* parent = nullptr);
    ~SubscriptionPollService() override;

    // Once per instance; later calls do nothing.
    void start();
    bool polling() const { return m_polling; }
    // One tick now, as the timer runs it (tests).
    QCoro::Task<> tick();

private:
    QCoro::Task<> recover(int generation);
    QCoro::Task<> pollDueSources();

    std::shared_ptr<FollowingStore> m_store;
    CurrentValue<ChannelSubscriptionNotifier> m_notifier;
    CurrentValue<Repository> m_repository;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<const Clock> m_clock;
    std::chrono::seconds m_tickInterval;
    std::unique_ptr<TimerSource::Handle> m_timer;
    bool m_polling = false;
    bool m_started = false;
    int m_generation = 0;
};

} // namespace korvel
