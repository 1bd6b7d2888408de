#pragma once

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

// Runs the engine kill switch refresh every 10,800 s, never two at once.
class FeatureFlagRefresher final : public QObject {
    Q_OBJECT
public:
    static constexpr auto kInterval = std::chrono::seconds(10'800);

    FeatureFlagRefresher(std::function<QCoro::Task<>()> refresh, std::shared_ptr<TimerSource> timers,
                         QObject* parent = nullptr);

    // Restarts the timer; the first refresh comes one interval later.
    void start();
    void stop();

private:
    QCoro::Task<> tick();

    std::function<QCoro::Task<>()> m_refresh;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_timer;
    bool m_refreshing = false;
};

} // namespace korvel
