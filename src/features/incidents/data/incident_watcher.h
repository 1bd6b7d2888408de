#pragma once

#include "core/platform/timer_source.h"
#include "features/incidents/data/incident_watcher_ports.h"
#include "features/incidents/domain/incident_screen_ports.h"
#include "features/support/domain/incident_rules.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <memory>
#include <vector>

namespace korvel {

// Keeps the users' tell-me-when-fixed requests moving: every 30 minutes it
// refreshes the incident feed and judges each request; a published fix that
// this machine can have is announced once, after a random delay of up to 20
// minutes; try-again brings the engine up to the fix and retries the failed
// downloads of that site and error one after the other.
class IncidentWatcher final : public QObject, public FixRetries {
    Q_OBJECT
public:
    // Throws std::invalid_argument naming a missing port.
    IncidentWatcher(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers, IncidentWatcherPorts ports,
                    QObject* parent = nullptr);

    void start();
    QCoro::Task<> tick();
    QCoro::Task<> tryAgain(QString site, QString code) override;
    void dispose();

    static constexpr std::chrono::seconds firstTick{60};
    static constexpr std::chrono::seconds tickInterval{1'800};
    static constexpr int maxNotifyDelaySeconds = 1'200;

private:
    class Buttons;

    Instant now() const { return m_clock->now(); }
    std::optional<IncidentDto> matching(const QString& site, const QString& code) const;
    std::optional<TellMeFlag> storedFlag(const QString& key) const;
    // The feed refreshed, then the flags checked against it.
    QCoro::Task<> refreshAndEvaluate();
    QCoro::Task<> evaluateFlags();
    QCoro::Task<> considerFix(TellMeFlag flag, IncidentDto incident);
    void scheduleNotification(const TellMeFlag& flag);
    QCoro::Task<> notifyFix(QString key);
    QCoro::Task<> runTryAgain(QString site, QString code);
    QCoro::Task<> failedHere(QString site, QString code);
    QCoro::Task<> open();

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    IncidentWatcherPorts m_ports;
    std::unique_ptr<TimerSource::Handle> m_timer;
    std::vector<std::unique_ptr<TimerSource::Handle>> m_notifyTimers;
    bool m_ticking = false;
    QSet<QString> m_scheduled;
    QSet<QString> m_retrying;
};

} // namespace korvel
