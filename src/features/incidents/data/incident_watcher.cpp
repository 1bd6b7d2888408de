/*
 * Carries a tell-me flag from request to announcement to retry. A timer drives `tick`, which
 * refreshes the feed and judges the stored flags; a fix ready for this machine starts a delayed
 * `notifyFix`, whose toast buttons lead to `tryAgain` or `open`. What must last between these
 * steps lives in the stored flags, which are read again by key after a wait, while `m_ticking` and
 * the two key sets keep the same work from overlapping. After a `co_await` the `Lifetime` is
 * tested before members are touched, because the watcher may be gone by then.
 */
#include "features/incidents/data/incident_watcher.h"

#include "core/utils/required_port.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {


bool sameTrouble(const FailedRow& row, const QString& site, const QString& code)
{
    return row.site == site && row.code == code;
}

IncidentWatcherPorts requiredIncidentPorts(IncidentWatcherPorts ports)
{
    requiredPort(ports.random, "IncidentWatcher", "random");
    requiredPort(ports.feed, "IncidentWatcher", "feed");
    requiredPort(ports.support, "IncidentWatcher", "support");
    requiredPort(ports.engine, "IncidentWatcher", "engine");
    requiredPort(ports.downloads, "IncidentWatcher", "downloads");
    requiredPort(ports.desktop, "IncidentWatcher", "desktop");
    return ports;
}

} // namespace

// The buttons of one fix's toast, which act while the watcher lives.
class IncidentWatcher::Buttons final : public FixNotificationActions {
public:
    Buttons(QPointer<IncidentWatcher> watcher, QString site, QString code)
        : m_watcher(std::move(watcher))
        , m_site(std::move(site))
        , m_code(std::move(code))
    {
    }
    void tryAgain() override
    {
        if (m_watcher)
            detach(m_watcher->tryAgain(m_site, m_code), m_watcher);
    }
    void open() override
    {
        if (m_watcher)
            detach(m_watcher->open(), m_watcher);
    }

private:
    QPointer<IncidentWatcher> m_watcher;
    QString m_site;
    QString m_code;
};

IncidentWatcher::IncidentWatcher(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                                 IncidentWatcherPorts ports, QObject* parent)
    : QObject(parent)
    , m_clock(requiredPort(std::move(clock), "IncidentWatcher", "clock"))
    , m_timers(requiredPort(std::move(timers), "IncidentWatcher", "timers"))
    , m_ports(requiredIncidentPorts(std::move(ports)))
{
}

void IncidentWatcher::start()
{
    m_timer.reset();
    const Lifetime life(this);
    // The one-shot timer replaces itself with the periodic one when it fires, so ticks fall at 60
    // s, 1,860 s, 3,660 s and so on after the start.
    m_timer = m_timers->singleShot(firstTick, [this, life] {
        if (!life)
            return;
        detach(tick(), this);
        m_timer = m_timers->periodic(tickInterval, [this, life] {
            if (life)
                detach(tick(), this);
        });
    });
}

void IncidentWatcher::dispose()
{
    m_timer.reset();
}

std::optional<IncidentDto> IncidentWatcher::matching(const QString& site, const QString& code) const
{
    const IncidentFeedDto feed = m_ports.feed->feed();
    // The first match in feed order wins.
    for (const IncidentDto& incident : feed.incidents) {
        if (incident.site == site && incident.errorCode == code)
            return incident;
    }
    return std::nullopt;
}

std::optional<TellMeFlag> IncidentWatcher::storedFlag(const QString& key) const
{
    for (const TellMeFlag& flag : m_ports.support->flags()) {
        if (flag.key() == key)
            return flag;
    }
    return std::nullopt;
}

QCoro::Task<> IncidentWatcher::tick()
{
    // A tick that finds the previous one still running is dropped, not queued.
    if (m_ticking || !m_ports.support->messagesEnabled())
        co_return;
    // With no flag and no failed download the feed is not fetched. Failed downloads alone are
    // enough to refresh it, even though there is then no flag to judge.
    if (m_ports.support->flags().isEmpty() && m_ports.downloads->failedRows().isEmpty())
        co_return;
    const Lifetime life(this);
    m_ticking = true;
    auto working = refreshAndEvaluate();
    // The error is caught and thrown again further down so that `m_ticking` is lowered first; left
    // up, it would make each later tick return early.
    const Caught<void> worked = co_await caught(std::move(working));
    if (life)
        m_ticking = false;
    if (worked.isFailure())
        std::rethrow_exception(worked.exceptionOrNull());
}

QCoro::Task<> IncidentWatcher::refreshAndEvaluate()
{
    const Lifetime life(this);
    auto refreshing = m_ports.feed->refresh(true);
    co_await std::move(refreshing);
    if (!life)
        co_return;
    auto evaluating = evaluateFlags();
    co_await std::move(evaluating);
}

QCoro::Task<> IncidentWatcher::evaluateFlags()
{
    const Lifetime life(this);
    // The loop works on copies, so a change to a flag counts only once `setFlag` has stored it.
    const QList<TellMeFlag> flags = m_ports.support->flags();
    for (TellMeFlag flag : flags) {
        const std::optional<IncidentDto> incident = matching(flag.site, flag.code);
        // An incident reopened after the announcement makes the flag live again: notified at 10:00
        // and reopened at 12:00 clears both times, reopened at 09:00 clears nothing.
        // `failedHereAt` has to go too, since `notifyFix` stays silent while it is set. The same
        // pass then judges the cleared flag.
        if (flag.notifiedAt && incident && incident->reopenedAt && *flag.notifiedAt < fromDateTime(*incident->reopenedAt)) {
            flag.notifiedAt.reset();
            flag.failedHereAt.reset();
            auto storing = m_ports.support->setFlag(flag);
            co_await std::move(storing);
            if (!life)
                co_return;
        }
        // Announced and expired flags are settled, which also keeps the expiry line below from
        // being added on each tick.
        if (flag.notifiedAt || flag.expiredAt)
            continue;
        if (incident && flag.incidentId != incident->id) {
            flag.incidentId = incident->id;
            auto storing = m_ports.support->setFlag(flag);
            co_await std::move(storing);
            if (!life)
                co_return;
        }
        switch (flagStatus(flag, incident, now())) {
        case FlagStatus::expired: {
            flag.expiredAt = now();
            auto storing = m_ports.support->setFlag(flag);
            co_await std::move(storing);
            if (!life)
                co_return;
            m_ports.support->addLine(LocalLineKind::flagExpired, {});
            break;
        }
        case FlagStatus::fixReady: {
            auto considering = considerFix(flag, *incident);
            co_await std::move(considering);
            if (!life)
                co_return;
            break;
        }
        case FlagStatus::live:
            break;
        }
    }
}

QCoro::Task<> IncidentWatcher::considerFix(TellMeFlag flag, IncidentDto incident)
{
    const Lifetime life(this);
    const std::optional<IncidentFixDto> fix = fixFor(incident);
    const QList<FailedRow> rows = m_ports.downloads->failedRows();
    // A fix is worth announcing only if some failed download of this site and code has not already
    // failed in spite of it.
    const bool anyToRetry = std::any_of(rows.begin(), rows.end(), [&](const FailedRow& row) {
        return sameTrouble(row, flag.site, flag.code) && !failedDespiteFix(incident, m_ports.support->factsFor(row.id));
    });
    if (!fix || !anyToRetry)
        co_return;
    auto reading = m_ports.engine->installedVersion();
    const std::optional<QString> installed = co_await std::move(reading);
    if (!life)
        co_return;
    std::optional<QString> installable;
    // The installable version is asked for only when the installed one falls short of the fix;
    // otherwise it stays empty.
    if (!versionAtLeast(installed, fix->engineMin)) {
        auto asking = m_ports.engine->installableVersion();
        installable = co_await std::move(asking);
        if (!life)
            co_return;
    }
    if (fixEligibility(incident, installed, installable) == FixEligibility::ready)
        scheduleNotification(flag);
}

void IncidentWatcher::scheduleNotification(const TellMeFlag& flag)
{
    // The key stays in the set until the timer fires, so a flag judged ready again in the meantime
    // gets no second timer.
    const QString key = flag.key();
    if (m_scheduled.contains(key))
        return;
    m_scheduled.insert(key);
    const std::chrono::seconds delay(m_ports.random->upTo(maxNotifyDelaySeconds));
    const Lifetime life(this);
    // Captures the key and not the flag: up to 20 minutes pass, and `notifyFix` must see the flag
    // as it is stored then.
    m_notifyTimers.push_back(m_timers->singleShot(delay, [this, life, key] {
        if (life)
            detach(notifyFix(key), this);
    }));
}

QCoro::Task<> IncidentWatcher::notifyFix(QString key)
{
    const Lifetime life(this);
    // Released before the checks, so a flag that is not announced this time can be scheduled by a
    // later tick.
    m_scheduled.remove(key);
    std::optional<TellMeFlag> flag = storedFlag(key);
    if (!flag || flag->notifiedAt || flag->expiredAt || flag->failedHereAt)
        co_return;
    const QList<FailedRow> rows = m_ports.downloads->failedRows();
    const qint64 count = std::count_if(rows.begin(), rows.end(),
                                       [&](const FailedRow& row) { return sameTrouble(row, flag->site, flag->code); });
    // The failed downloads were retried or removed during the delay, so the request has nothing
    // left to announce and is dropped.
    if (count == 0) {
        auto removing = m_ports.support->removeFlag(key);
        co_await std::move(removing);
        co_return;
    }
    // Stored before the toast is shown: a store that fails shows no toast, and later ticks see the
    // flag as announced.
    flag->notifiedAt = now();
    auto storing = m_ports.support->setFlag(*flag);
    co_await std::move(storing);
    if (!life)
        co_return;
    m_ports.support->addLine(LocalLineKind::fixReady, {});
    // The switch silences just the toast; the timeline line above is added either way.
    if (!m_ports.desktop->notificationsEnabled())
        co_return;
    const QString site = flag->site;
    const QString code = flag->code;
    FixNotification notification;
    notification.identifier = QStringLiteral("messages-fix-") + key;
    notification.site = site;
    notification.count = count;
    m_ports.desktop->notify(std::move(notification), std::make_shared<Buttons>(this, site, code));
}

QCoro::Task<> IncidentWatcher::open()
{
    const Lifetime life(this);
    auto showing = m_ports.desktop->showWindow();
    co_await std::move(showing);
    if (life)
        m_ports.support->openMessages();
}

QCoro::Task<> IncidentWatcher::tryAgain(QString site, QString code)
{
    // Same form as a flag's key, site and code joined by a bar. A second press for the pair while
    // a retry runs does nothing, and the key is released after a failure as well.
    const QString key = site + QLatin1Char('|') + code;
    if (m_retrying.contains(key))
        co_return;
    const Lifetime life(this);
    m_retrying.insert(key);
    const Caught<void> ran = co_await caught(runTryAgain(site, code));
    if (life)
        m_retrying.remove(key);
    if (ran.isFailure())
        std::rethrow_exception(ran.exceptionOrNull());
}

QCoro::Task<> IncidentWatcher::runTryAgain(QString site, QString code)
{
    const Lifetime life(this);
    auto showing = m_ports.desktop->showWindow();
    co_await std::move(showing);
    if (!life)
        co_return;
    const std::optional<IncidentDto> incident = matching(site, code);
    // Without a matching incident or a fix the engine step is skipped and the downloads are
    // retried with the engine as it is.
    const std::optional<IncidentFixDto> fix = incident ? fixFor(*incident) : std::nullopt;
    if (fix) {
        auto reading = m_ports.engine->installedVersion();
        const std::optional<QString> installed = co_await std::move(reading);
        if (!life)
            co_return;
        if (!versionAtLeast(installed, fix->engineMin)) {
            auto updating = m_ports.engine->update();
            co_await std::move(updating);
            if (!life)
                co_return;
            // `update` reports no result, so the version is read again. If it is still below the
            // fix, no download is retried and no line is added.
            auto rereading = m_ports.engine->installedVersion();
            const std::optional<QString> updated = co_await std::move(rereading);
            if (!life || !versionAtLeast(updated, fix->engineMin))
                co_return;
            m_ports.support->addLine(LocalLineKind::engineUpdated, {{QStringLiteral("version"), updated.value_or(QString())}});
        }
    }
    QList<FailedRow> rows;
    for (const FailedRow& row : m_ports.downloads->failedRows()) {
        if (sameTrouble(row, site, code))
            rows.append(row);
    }
    if (rows.isEmpty())
        co_return;
    // Oldest failure first; the apology below relies on this, taking `rows.first()` as the longest
    // wait.
    std::stable_sort(rows.begin(), rows.end(), [](const FailedRow& a, const FailedRow& b) { return a.at < b.at; });
    int successes = 0;
    int failures = 0;
    for (const FailedRow& row : rows) {
        auto retrying = m_ports.downloads->retryAndWait(row.id.toLongLong());
        const std::optional<bool> outcome = co_await std::move(retrying);
        if (!life)
            co_return;
        // A retry that was refused or did not settle ends the run and counts as neither success
        // nor failure.
        if (!outcome)
            break;
        if (*outcome) {
            ++successes;
            continue;
        }
        // A failure before any success ends the run, as the fix seems not to help here. After a
        // success the rest are still tried: of three rows, a first failure stops at 0 of 3, while
        // success, failure, success gives 2 of 3.
        ++failures;
        if (successes == 0)
            break;
    }
    if (successes == 0 && failures == 0)
        co_return;
    // The total includes rows that were not reached, so a run cut short after two of five reads 2
    // of 5.
    m_ports.support->addLine(LocalLineKind::retryOutcome, {{QStringLiteral("count"), QString::number(successes)},
                                                           {QStringLiteral("total"), QString::number(rows.size())}});
    if (successes == rows.size()) {
        auto removing = m_ports.support->removeFlag(site + QLatin1Char('|') + code);
        co_await std::move(removing);
        if (!life)
            co_return;
        // Whole minutes, rounded down but at least 1: a wait of 40 s gives 1 and one of 150 s
        // gives 2.
        const qint64 minutes =
            std::max<qint64>(1, std::chrono::duration_cast<std::chrono::minutes>(now() - rows.first().at).count());
        m_ports.support->addLine(LocalLineKind::stuckApology, {{QStringLiteral("minutes"), QString::number(minutes)}});
    } else if (failures > 0) {
        // Reached only with a real failure. Successes followed by an unsettled retry leave the
        // flag as it was.
        auto marking = failedHere(site, code);
        co_await std::move(marking);
    }
}

QCoro::Task<> IncidentWatcher::failedHere(QString site, QString code)
{
    const Lifetime life(this);
    m_ports.support->addLine(LocalLineKind::fixFailedHere, {});
    // The flag may have been removed or never set; the timeline line and the opened messages do
    // not depend on it. Where it exists, `failedHereAt` holds back further announcements until the
    // incident is reopened.
    if (std::optional<TellMeFlag> flag = storedFlag(site + QLatin1Char('|') + code)) {
        flag->failedHereAt = now();
        auto storing = m_ports.support->setFlag(*flag);
        co_await std::move(storing);
        if (!life)
            co_return;
    }
    m_ports.support->openMessages();
}

} // namespace korvel
