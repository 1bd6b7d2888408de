/*
 * Drives the incident watcher through its timing, announcements and retries with everything around
 * it held in memory. One ports object answers all the watcher's questions from a `Watched`, whose
 * fields the test fills in beforehand and reads back afterwards. Time stands still unless a test
 * advances the manual timers, so an hour passes at once and an announcement can be checked to the
 * second. The usual order is to set flags, failed rows and feed, run a tick or a try-again,
 * advance the timers and then look at the recorded lines, notifications and retries. Results that
 * arrive after a timer fires are polled, because the coroutines may still need the event loop.
 */
#include "features/incidents/data/incident_watcher.h"
#include "incident_time_text.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// Every time in these tests is counted from this fixed instant, so ages and delays don't depend on
// the real clock.
const Instant kWatchStart = Instant(std::chrono::seconds(1'765'000'000));


// The ports hold a reference to this type before it is defined, so those of their methods that use
// its fields are defined further down.
struct Watched;

// Each of the watcher's ports over the memory of one `Watched`.
class WatchedPorts final : public RandomSource,
                           public IncidentFeedSource,
                           public IncidentSupportLink,
                           public IncidentEngine,
                           public IncidentDownloads,
                           public IncidentWatcherDesktop {
public:
    // Keeps a reference only. A `Watched` therefore has to stay where it was built; moving it
    // would leave the ports reading the old object.
    explicit WatchedPorts(Watched& w)
        : m_w(w)
    {
    }
    // Half the bound, so an announcement comes halfway through its longest delay.
    int below(int bound) override { return bound / 2; }
    int upTo(int bound) override { return bound / 2; }
    QCoro::Task<> refresh(bool) override;
    IncidentFeedDto feed() override;
    bool messagesEnabled() override;
    QList<TellMeFlag> flags() override;
    QCoro::Task<> setFlag(TellMeFlag flag) override;
    QCoro::Task<> removeFlag(QString key) override;
    // Always empty, so these tests run without failure facts for a download.
    std::optional<FailureFacts> factsFor(const QString&) override { return std::nullopt; }
    void addLine(LocalLineKind kind, const QMap<QString, QString>& args) override;
    void openMessages() override;
    QCoro::Task<std::optional<QString>> installedVersion() override;
    QCoro::Task<std::optional<QString>> installableVersion() override;
    QCoro::Task<> update() override;
    QList<FailedRow> failedRows() override;
    QCoro::Task<std::optional<bool>> retryAndWait(qint64 id) override;
    bool notificationsEnabled() override;
    void notify(FixNotification notification, std::shared_ptr<FixNotificationActions> actions) override;
    QCoro::Task<> showWindow() override;

private:
    Watched& m_w;
};

// The watcher over memory: flags, lines and failed rows the test holds, a
// feed it sets and retries whose outcomes it lists.
struct Watched {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kWatchStart);
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    bool messagesEnabled = true;
    bool notificationsEnabled = true;
    IncidentFeedDto feed;
    int refreshes = 0;
    QList<FailedRow> failed;
    QList<TellMeFlag> flags;
    QList<std::pair<QString, QMap<QString, QString>>> lines;
    int messagesOpened = 0;
    int windowShown = 0;
    std::optional<QString> installed = u"2025.1.1"_s;
    std::optional<QString> installable;
    int engineUpdates = 0;
    QList<FixNotification> notifications;
    QList<std::shared_ptr<FixNotificationActions>> buttons;
    QList<qint64> retried;
    QList<std::optional<bool>> outcomes;
    // Declared last and so destroyed first, while the lists and timers its ports refer to still
    // exist.
    std::unique_ptr<IncidentWatcher> watcher;

    // One object plays all six roles. Each copy converts to its own interface but shares
    // ownership, so the ports live as long as the watcher holds any of them.
    static IncidentWatcherPorts portsOver(const std::shared_ptr<WatchedPorts>& ports)
    {
        return {ports, ports, ports, ports, ports, ports};
    }

    Watched()
    {
        watcher = std::make_unique<IncidentWatcher>(clock, timers, portsOver(std::make_shared<WatchedPorts>(*this)));
    }

    void publish(const char* engineMin, Json extra = Json::object())
    {
        Json json{{"id", "i1"}, {"site", "youtube"}, {"error_code", "botWall"}, {"state", "rolling_out"},
                  {"published_at", iso(kWatchStart).toStdString()},
                  {"fixed", Json::array({Json{{"platform", "windows"}, {"engine_min", engineMin},
                                              {"at", iso(kWatchStart).toStdString()}}})}};
        // A field in `extra` replaces the default of the same name, and a new one is added. The
        // feed is then replaced as a whole, so it holds one incident however often this is called.
        for (const auto& [key, value] : extra.items())
            json[key] = value;
        feed.incidents = {IncidentDto::fromJson(json, toUtcDateTime(kWatchStart))};
    }

    // Row i failed 30 times i minutes before the start: three rows give 30, 60 and 90 minutes. The
    // highest id is thus the oldest failure, which the try-again tests rely on.
    void failedDownloads(int n)
    {
        for (int i = 1; i <= n; ++i)
            failed.append({QString::number(i), u"youtube"_s, u"botWall"_s, kWatchStart - std::chrono::minutes(30 * i)});
    }

    QStringList lineKinds() const
    {
        QStringList kinds;
        for (const auto& line : lines)
            kinds << line.first;
        return kinds;
    }

    void tick() { waitTask(watcher->tick()); }

    // Runs try-again while the retries take their virtual seconds.
    void tryAgain()
    {
        // The run is started but not awaited yet, since its delays end only when the timers
        // advance; waiting first would block for good. Ten steps of ten seconds leave room for ten
        // retries, and the tests list at most three outcomes.
        auto running = watcher->tryAgain(u"youtube"_s, u"botWall"_s);
        for (int i = 0; i < 10; ++i)
            timers->advance(std::chrono::seconds(10));
        waitTask(std::move(running));
    }
};

QCoro::Task<> WatchedPorts::refresh(bool)
{
    ++m_w.refreshes;
    co_return;
}
IncidentFeedDto WatchedPorts::feed() { return m_w.feed; }
bool WatchedPorts::messagesEnabled() { return m_w.messagesEnabled; }
QList<TellMeFlag> WatchedPorts::flags() { return m_w.flags; }
QCoro::Task<> WatchedPorts::setFlag(TellMeFlag flag)
{
    const auto found =
        std::find_if(m_w.flags.begin(), m_w.flags.end(), [&](const TellMeFlag& f) { return f.key() == flag.key(); });
    // A flag with the same key is replaced in place, so the positions the tests index by stay the
    // same.
    if (found == m_w.flags.end())
        m_w.flags.append(flag);
    else
        *found = flag;
    co_return;
}
QCoro::Task<> WatchedPorts::removeFlag(QString key)
{
    m_w.flags.removeIf([&](const TellMeFlag& f) { return f.key() == key; });
    co_return;
}
void WatchedPorts::addLine(LocalLineKind kind, const QMap<QString, QString>& args) { m_w.lines.append({toString(kind), args}); }
void WatchedPorts::openMessages() { ++m_w.messagesOpened; }
QCoro::Task<std::optional<QString>> WatchedPorts::installedVersion() { co_return m_w.installed; }
QCoro::Task<std::optional<QString>> WatchedPorts::installableVersion() { co_return m_w.installable; }
QCoro::Task<> WatchedPorts::update()
{
    ++m_w.engineUpdates;
    // This is the version the try-again test publishes as the fix's minimum, so after an update
    // the engine meets it.
    m_w.installed = u"2026.1.1"_s;
    co_return;
}
QList<FailedRow> WatchedPorts::failedRows() { return m_w.failed; }
QCoro::Task<std::optional<bool>> WatchedPorts::retryAndWait(qint64 id)
{
    // Noted before the delay, so the list holds retries that were started, including one still
    // waiting.
    m_w.retried.append(id);
    auto waiting = m_w.timers->delay(std::chrono::seconds(10));
    co_await std::move(waiting);
    // Each retry takes the next listed outcome. When none is left the answer is empty, which is
    // neither completed nor failed.
    co_return m_w.outcomes.isEmpty() ? std::nullopt : m_w.outcomes.takeFirst();
}
bool WatchedPorts::notificationsEnabled() { return m_w.notificationsEnabled; }
void WatchedPorts::notify(FixNotification notification, std::shared_ptr<FixNotificationActions> actions)
{
    // The two lists grow together, so the buttons at an index belong to the notification at the
    // same index.
    m_w.notifications.append(std::move(notification));
    m_w.buttons.append(std::move(actions));
}
QCoro::Task<> WatchedPorts::showWindow()
{
    ++m_w.windowShown;
    co_return;
}

// The request is a day old, well short of the eight days that the expiry test uses.
TellMeFlag botWallFlag()
{
    return {u"youtube"_s, u"botWall"_s, kWatchStart - std::chrono::days(1)};
}

} // namespace

class IncidentWatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ticksRunOnTheirSchedule()
    {
        Watched w;
        // Without a flag a tick has nothing to refresh for, and the counts below would stay at
        // zero.
        w.flags = {botWallFlag()};
        w.watcher->start();
        w.timers->advance(std::chrono::seconds(59));
        QCOMPARE(w.refreshes, 0);
        // The first tick comes at exactly 60 seconds, and the next one 1,800 seconds after it.
        w.timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(w.refreshes, 1);
        w.timers->advance(std::chrono::seconds(1'800));
        QTRY_COMPARE(w.refreshes, 2);
        w.watcher->dispose();
        // Long enough for two more ticks, so an unchanged count shows that disposing stopped the
        // schedule.
        w.timers->advance(std::chrono::seconds(3'600));
        QCOMPARE(w.refreshes, 2);
    }

    void nothingToWatchTouchesNoNetwork()
    {
        // Two separate reasons for staying quiet are tried: first no request at all, then a
        // request while messages are off.
        Watched w;
        w.tick();
        QCOMPARE(w.refreshes, 0);
        w.flags = {botWallFlag()};
        w.messagesEnabled = false;
        w.tick();
        QCOMPARE(w.refreshes, 0);
    }

    void aReadyFixIsAnnouncedOnceAfterItsDelay_data()
    {
        QTest::addColumn<bool>("notificationsEnabled");
        QTest::newRow("notifications on") << true;
        QTest::newRow("notifications off") << false;
    }

    void aReadyFixIsAnnouncedOnceAfterItsDelay()
    {
        QFETCH(bool, notificationsEnabled);
        Watched w;
        w.notificationsEnabled = notificationsEnabled;
        w.flags = {botWallFlag()};
        w.failedDownloads(2);
        // The fix needs exactly the version that is installed, so it is ready without an engine
        // update.
        w.publish("2025.1.1");
        w.tick();
        // The second tick finds the announcement already scheduled and must not add another; a
        // duplicate would show up below as a second line.
        w.tick();
        QCOMPARE(w.flags[0].incidentId, std::optional<QString>(u"i1"_s));
        // The random source returns half its bound, which puts the announcement at 600 seconds.
        // One second earlier nothing may have happened yet.
        w.timers->advance(std::chrono::seconds(599));
        QVERIFY(!w.flags[0].notifiedAt);
        w.timers->advance(std::chrono::seconds(1));
        QTRY_VERIFY(w.flags[0].notifiedAt);
        // The timeline line is written in both rows; the setting holds back only the desktop
        // notification.
        QCOMPARE(w.lineKinds(), QStringList{u"fixReady"_s});
        QCOMPARE(w.notifications.size(), notificationsEnabled ? 1 : 0);
        if (notificationsEnabled) {
            QCOMPARE(w.notifications[0].identifier, u"messages-fix-youtube|botWall"_s);
            QCOMPARE(w.notifications[0].count, 2);
        }
        // Once notifiedAt is set, neither another tick nor twice the earlier delay brings a
        // further announcement.
        w.tick();
        w.timers->advance(std::chrono::seconds(1'200));
        QCOMPARE(w.notifications.size(), notificationsEnabled ? 1 : 0);
        if (!notificationsEnabled)
            return;
        // "Open" brings the window forward onto the messages; once the
        // watcher is gone the buttons do nothing.
        w.buttons[0]->open();
        QTRY_COMPARE(w.messagesOpened, 1);
        QCOMPARE(w.windowShown, 1);
        w.watcher.reset();
        w.buttons[0]->tryAgain();
        w.buttons[0]->open();
        QCOMPARE(w.windowShown, 1);
    }

    void aMissingPortIsRefused()
    {
        Watched w;
        IncidentWatcherPorts ports = Watched::portsOver(std::make_shared<WatchedPorts>(w));
        // A full set with one port taken out: the constructor itself throws, so a gap is found
        // before the first tick.
        ports.desktop.reset();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, IncidentWatcher(w.clock, w.timers, ports));
    }

    void noAnnouncementWithoutSomethingToRetry()
    {
        Watched w;
        w.flags = {botWallFlag()};
        w.publish("2026.1.1");
        w.failedDownloads(1);
        w.tick();
        QCOMPARE(w.timers->pendingCount(), size_t(0)); // the engine cannot reach the fix
        w.installable = u"2026.1.1"_s;
        w.tick();
        QCOMPARE(w.timers->pendingCount(), size_t(1));
        // The failed rows disappear while the announcement is waiting. The watcher looks again
        // when the delay ends, finds nothing to retry and drops the request without a
        // notification.
        w.failed.clear();
        w.timers->advance(std::chrono::seconds(600));
        QTRY_VERIFY(w.flags.isEmpty());
        QVERIFY(w.notifications.isEmpty());
    }

    void expiredFlagsAreMarkedAndReopenedOnesRearmed()
    {
        Watched w;
        TellMeFlag old{u"vimeo"_s, u"botWall"_s, kWatchStart - std::chrono::days(8)};
        TellMeFlag notified = botWallFlag();
        // The user was told two hours ago and the incident reopened an hour ago, after that. The
        // earlier notice no longer holds, so both marks are cleared and the request can be
        // announced again.
        notified.notifiedAt = kWatchStart - std::chrono::hours(2);
        notified.failedHereAt = kWatchStart - std::chrono::hours(1);
        w.flags = {old, notified};
        w.publish("2025.1.1", {{"reopened_at", iso(kWatchStart - std::chrono::hours(1)).toStdString()}});
        w.failedDownloads(1);
        w.tick();
        QVERIFY(w.flags[0].expiredAt);
        QVERIFY(!w.flags[1].notifiedAt);
        QVERIFY(!w.flags[1].failedHereAt);
        QCOMPARE(w.lineKinds(), QStringList{u"flagExpired"_s});
        // The single pending timer belongs to the rearmed flag; the expired one gets a line but no
        // announcement.
        QCOMPARE(w.timers->pendingCount(), size_t(1));
    }

    void tryAgain_data()
    {
        QTest::addColumn<QList<int>>("outcomes"); // 1 completed, 0 failed
        QTest::addColumn<int>("retries");
        QTest::addColumn<QString>("outcomeLine");
        QTest::addColumn<bool>("failedHere");
        QTest::addColumn<bool>("flagKept");
        // A failure on the very first retry ends the run: one download is tried, and the outcome
        // is still counted against all three.
        QTest::newRow("first fails again") << QList<int>{0} << 1 << u"0/3"_s << true << true;
        // After a first success the run carries on past a later failure, so all three are tried
        // and two succeed. The one failure is enough to keep the flag and mark it.
        QTest::newRow("two of three") << QList<int>{1, 0, 1} << 3 << u"2/3"_s << true << true;
        QTest::newRow("all complete") << QList<int>{1, 1, 1} << 3 << u"3/3"_s << false << false;
    }

    void tryAgain()
    {
        QFETCH(QList<int>, outcomes);
        QFETCH(int, retries);
        QFETCH(QString, outcomeLine);
        QFETCH(bool, failedHere);
        QFETCH(bool, flagKept);
        Watched w;
        w.flags = {botWallFlag()};
        w.failedDownloads(3);
        // The installed engine, 2025.1.1, is older than the fix needs, so the run has to update it
        // before the first retry.
        w.publish("2026.1.1");
        for (int outcome : outcomes)
            w.outcomes.append(outcome == 1);
        w.tryAgain();
        QCOMPARE(w.engineUpdates, 1);
        QCOMPARE(w.retried.size(), retries);
        QCOMPARE(w.retried.first(), 3); // the oldest failure first
        QCOMPARE(w.lines[0].first, u"engineUpdated"_s);
        QCOMPARE(w.lines[0].second.value(u"version"_s), u"2026.1.1"_s);
        QCOMPARE(w.lines[1].first, u"retryOutcome"_s);
        QCOMPARE(w.lines[1].second.value(u"count"_s) + u"/"_s + w.lines[1].second.value(u"total"_s), outcomeLine);
        QCOMPARE(w.lineKinds().contains(u"fixFailedHere"_s), failedHere);
        QCOMPARE(w.messagesOpened, failedHere ? 1 : 0);
        QCOMPARE(w.flags.size(), flagKept ? 1 : 0);
        if (failedHere)
            QVERIFY(w.flags[0].failedHereAt);
        // With everything completed the flag is gone, and the last line gives the age of the
        // oldest of the three failures, 3 times 30 minutes.
        if (!flagKept)
            QCOMPARE(w.lines.last().second.value(u"minutes"_s), u"90"_s);
    }

    void tryAgainRunsOncePerSiteAndCode()
    {
        Watched w;
        // There is neither a flag nor an incident here; the failed row is enough for a try-again
        // to run.
        w.failedDownloads(1);
        w.outcomes = {true};
        auto first = w.watcher->tryAgain(u"youtube"_s, u"botWall"_s);
        // The first run is still in its ten-second retry at this point. The second call for the
        // same site and code finishes without a retry of its own, and the window is brought
        // forward once.
        auto second = w.watcher->tryAgain(u"youtube"_s, u"botWall"_s);
        w.timers->advance(std::chrono::seconds(10));
        waitTask(std::move(first));
        waitTask(std::move(second));
        QCOMPARE(w.retried.size(), 1);
        QCOMPARE(w.windowShown, 1);
    }
};

KORVEL_TEST_CLASS(IncidentWatcherTest);
#include "tst_incident_watcher.moc"
