#pragma once

#include "core/platform/timer_source.h"
#include "features/support/domain/incident_rules.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

// The local support state the watcher reads and writes: the tell-me flags
// in their stored order, the failure facts and the messages timeline.
struct IncidentSupportLink {
    std::function<QList<TellMeFlag>()> flags;
    std::function<QCoro::Task<>(TellMeFlag)> setFlag;
    std::function<QCoro::Task<>(QString key)> removeFlag;
    std::function<std::optional<FailureFacts>(const QString& failureId)> factsFor;
    std::function<void(const QString& kind, const QMap<QString, QString>& args)> addLine;
    std::function<void()> openMessages;
};

// The system toast that a fix is ready, with its two buttons.
struct FixNotification {
    QString identifier;
    QString site;
    qint64 count = 0;
    std::function<void()> tryAgain;
    std::function<void()> open;
};

// Keeps the users' tell-me-when-fixed requests moving: every 30 minutes it
// refreshes the incident feed and judges each request; a published fix that
// this machine can have is announced once, after a random delay of up to 20
// minutes; try-again brings the engine up to the fix and retries the failed
// downloads of that site and error one after the other.
class IncidentWatcher final : public QObject {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        // A whole number from 0 up to and including the bound.
        std::function<int(int bound)> random;
        std::function<bool()> messagesEnabled;
        std::function<bool()> notificationsEnabled;
        std::function<QCoro::Task<>(bool force)> refreshFeed;
        std::function<IncidentFeedDto()> feed;
        std::function<QList<FailedRow>()> failedRows;
        IncidentSupportLink support;
        // The installed engine's version; none on failure or after 5 s.
        std::function<QCoro::Task<std::optional<QString>>()> installedEngine;
        // The newest engine the managed tools could install; none for the
        // bundled copy or on failure.
        std::function<QCoro::Task<std::optional<QString>>()> installableEngine;
        // The engine's forced self-update, after which its version is read again.
        std::function<QCoro::Task<>()> updateEngine;
        std::function<void(FixNotification)> notify;
        std::function<QCoro::Task<>()> showWindow;
        // Retries one download and waits for it: true completed, false
        // failed, none refused or not settled within 900 s.
        std::function<QCoro::Task<std::optional<bool>>(qint64 id)> retryAndWait;
    };

    explicit IncidentWatcher(Deps deps, QObject* parent = nullptr);

    void start();
    QCoro::Task<> tick();
    QCoro::Task<> tryAgain(QString site, QString code);
    void dispose();

    static constexpr std::chrono::seconds firstTick{60};
    static constexpr std::chrono::seconds tickInterval{1'800};
    static constexpr int maxNotifyDelaySeconds = 1'200;

private:
    Instant now() const { return m_deps.clock->now(); }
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

    Deps m_deps;
    std::unique_ptr<TimerSource::Handle> m_timer;
    std::vector<std::unique_ptr<TimerSource::Handle>> m_notifyTimers;
    bool m_ticking = false;
    QSet<QString> m_scheduled;
    QSet<QString> m_retrying;
};

} // namespace korvel
