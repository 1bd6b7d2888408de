/*
 * Covers the comparison of program versions, the watch that keeps yt-dlp up to date, and the
 * pacing of the program's own update checks. Time is driven by hand through a manual clock and
 * timer source, so hours pass in an instant. The watch reaches the outside through one object that
 * implements all its interfaces: it reads its answers from the test's fields and writes runs,
 * history and events back to them. Since the slots share those fields, they are rebuilt before
 * each run.
 */
#include "core/update/app_update_check_coordinator.h"
#include "core/update/app_version.h"
#include "core/services/analytics/usage_events.h"
#include "core/update/ytdlp_update_watch.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>
#include <map>
#include <qcorosignal.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// A success carries a new version and no error code, a failure the reverse; the tests on outcomes
// and waiting times rely on this split.
BinaryUpdateRecord record(const QString& id, bool success, const QDateTime& at)
{
    BinaryUpdateRecord made;
    made.id = id;
    made.success = success;
    made.timestamp = at;
    made.oldVersion = QStringLiteral("2026.01.01");
    if (success)
        made.newVersion = QStringLiteral("2026.02.02");
    else
        made.errorCode = BinaryUpdateErrorCode::networkTimeout;
    return made;
}

// Completes when released, so a test can hold an attempt open.
struct Gate {
    FlightSignal signal;
    bool open = false;
    QCoro::Task<void> wait()
    {
        // A signal is not remembered for those who start to wait later, so the flag is checked
        // first; otherwise a wait after the release would never end.
        if (!open)
            co_await qCoro(&signal, &FlightSignal::done);
    }
    void release()
    {
        // Set before the signal, because emitting may resume the waiting coroutine at once.
        open = true;
        Q_EMIT signal.done();
    }
};
} // namespace

class UpdateWatchTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<ManualTimerSource> m_timers;
    QList<BinaryUpdateRecord> m_history;
    QList<bool> m_runs;
    QList<QPair<QString, QVariantMap>> m_events;
    bool m_autoUpdate = true;
    bool m_downloading = false;
    // Not owned: it points to a gate on a test's stack. Null lets each run finish without waiting.
    Gate* m_gate = nullptr;

    // The watch's ports over this test's state.
    struct Ports final : YtdlpUpdates, ActiveDownloads, YtdlpAutoUpdateSetting, ToolProbes, UsageEvents {
        UpdateWatchTest& test;
        explicit Ports(UpdateWatchTest& owner)
            : test(owner)
        {
        }

        QCoro::Task<void> run(bool urgent) override
        {
            // Noted before the wait, so an attempt held at the gate already counts as a run.
            test.m_runs << urgent;
            if (test.m_gate)
                co_await test.m_gate->wait();
            // The newest record goes to the front, and its id is the history's size plus one, so
            // the first run on an empty history writes "1".
            test.m_history.prepend(
                record(QString::number(test.m_history.size() + 1), true, toLocalDateTime(test.m_clock->now())));
        }
        QList<BinaryUpdateRecord> history() const override { return test.m_history; }
        bool any() const override { return test.m_downloading; }
        bool enabled() const override { return test.m_autoUpdate; }
        QCoro::Task<ToolProbe> probe(BinaryType type) override
        {
            // As this is a coroutine, the exception does not leave the call itself; it is kept in
            // the task and thrown where the task is awaited.
            if (type == BinaryType::deno)
                throw std::runtime_error("no deno");
            co_return ToolProbe{QStringLiteral("1.0"), ToolLocation::managed};
        }
        void track(const QString& name, const QVariantMap& properties) override
        {
            test.m_events.append({name, properties});
        }
    };

    YtdlpUpdateWatch::Collaborators collaborators()
    {
        const auto ports = std::make_shared<Ports>(*this);
        // One object fills all five places, each pointer converted to its own interface, so what
        // one interface changes the others see.
        return {ports, ports, ports, ports, ports};
    }

    std::unique_ptr<YtdlpUpdateWatch> watch()
    {
        return std::make_unique<YtdlpUpdateWatch>(collaborators(), m_clock, m_timers);
    }

private Q_SLOTS:
    void missingPortIsNamed_data()
    {
        QTest::addColumn<QString>("port");
        for (const char* port : {"YtdlpUpdates", "ActiveDownloads", "YtdlpAutoUpdateSetting", "ToolProbes", "UsageEvents",
                                 "Clock", "TimerSource"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    void missingPortIsNamed()
    {
        QFETCH(QString, port);
        YtdlpUpdateWatch::Collaborators ports = collaborators();
        // Copies of the shared pointers, so that dropping one below leaves the test's own fields
        // intact.
        std::shared_ptr<const Clock> clock = m_clock;
        std::shared_ptr<TimerSource> timers = m_timers;
        // Maps each port's name to an action that empties only that pointer. A name used in the
        // data rows but absent here would make at() throw.
        const std::map<QString, std::function<void()>> drop{
            {"YtdlpUpdates", [&] { ports.updates.reset(); }},
            {"ActiveDownloads", [&] { ports.downloads.reset(); }},
            {"YtdlpAutoUpdateSetting", [&] { ports.autoUpdate.reset(); }},
            {"ToolProbes", [&] { ports.tools.reset(); }},
            {"UsageEvents", [&] { ports.events.reset(); }},
            {"Clock", [&] { clock.reset(); }},
            {"TimerSource", [&] { timers.reset(); }},
        };
        drop.at(port)();
        try {
            YtdlpUpdateWatch watch(std::move(ports), clock, timers);
            QFAIL("the watch was built without its port");
        } catch (const std::invalid_argument& error) {
            // The exception text must contain the port's name, so a wiring mistake can be traced
            // from the message alone.
            QVERIFY2(QString::fromUtf8(error.what()).contains(port), error.what());
        }
    }

    // Qt Test calls this before each test function and again before each data row. The clock must
    // be made before the timer source that is built on it.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_timers = std::make_shared<ManualTimerSource>(m_clock);
        m_history.clear();
        m_runs.clear();
        m_events.clear();
        m_autoUpdate = true;
        m_downloading = false;
        m_gate = nullptr;
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("leading v") << "v1.2.3" << "1.2.3" << 0;
        QTest::newRow("missing part") << "1.2" << "1.2.0" << 0;
        QTest::newRow("numeric parts") << "1.10" << "1.9" << 1;
        QTest::newRow("pre-release first") << "1.2.3-beta" << "1.2.3" << -1;
        // Numeric identifiers compare as numbers, 2 before 10; as text, "10" would come first.
        QTest::newRow("numeric identifiers") << "1.2.3-alpha.2" << "1.2.3-alpha.10" << -1;
        QTest::newRow("shorter pre-release") << "1.2.3-alpha" << "1.2.3-alpha.1" << -1;
        QTest::newRow("digits before words") << "1.2.3-1" << "1.2.3-a" << -1;
        QTest::newRow("build numbers") << "1.2.3+5" << "1.2.3+12" << -1;
        // Build numbers count only when both versions have one; with just one present the versions
        // are equal.
        QTest::newRow("one build number") << "1.2.3+5" << "1.2.3" << 0;
        // Both numbers exceed 64 bits, so they cannot be compared by converting them to a built-in
        // integer.
        QTest::newRow("huge build") << "1.0+99999999999999999999" << "1.0+100000000000000000000" << -1;
        // A part is read up to its first non-digit, so "3rc" is 3; in the next row "x" has no
        // digits and counts as 0.
        QTest::newRow("leading digits") << "1.3rc" << "1.3" << 0;
        QTest::newRow("no digits") << "1.x" << "1.0" << 0;
    }

    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(compareAppVersions(a, b), order);
        // Swapping the versions must flip the sign, which catches a rule applied to one side only.
        QCOMPARE(compareAppVersions(b, a), -order);
        QCOMPARE(appVersionAtLeast(a, b), order >= 0);
    }

    void launchRunsAndReportsTheNewRecord()
    {
        auto updates = watch();
        QCoro::waitFor(updates->launch());
        // The single false says the launch ran one attempt and that it was not urgent.
        QCOMPARE(m_runs, QList<bool>{false});
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events[0].second.value(QStringLiteral("trigger")).toString(), QStringLiteral("launch"));
        QCOMPARE(m_events[0].second.value(QStringLiteral("outcome")).toString(), QStringLiteral("updated"));
        // The reported version comes from the record the run has just put at the front of the
        // history.
        QCOMPARE(m_events[0].second.value(QStringLiteral("to")).toString(), QStringLiteral("2026.02.02"));

        // Six hours later the periodic check runs, but not while something downloads.
        m_downloading = true;
        // The periodic check falls due during a download and is skipped, so the count stays at 1;
        // the run comes once another six hours have passed with no download.
        m_timers->advance(std::chrono::hours(6));
        QCOMPARE(m_runs.size(), 1);
        m_downloading = false;
        m_timers->advance(std::chrono::hours(6));
        QCOMPARE(m_runs.size(), 2);
    }

    void concurrentTriggersShareOneAttempt()
    {
        // Declared before the watch so that it is destroyed after it, as a held attempt still
        // refers to the gate.
        Gate gate;
        m_gate = &gate;
        auto updates = watch();
        // QCoro tasks start running when called, so the first attempt is already held at the gate
        // when the second trigger arrives and joins it.
        auto periodic = updates->periodic();
        auto outdated = updates->outdated();
        // Released before waiting; the other way round the first waitFor would never return.
        gate.release();
        QCoro::waitFor(std::move(periodic));
        QCoro::waitFor(std::move(outdated));
        QCOMPARE(m_runs, QList<bool>{false});
    }

    void blockedWaitsSixHoursAfterAFailure()
    {
        auto updates = watch();
        m_history = {record(QStringLiteral("f"), false, toLocalDateTime(m_clock->now()))};
        // Two hours after the failure is too early. Five more make seven, past the six-hour wait,
        // and the run that follows is urgent.
        m_clock->advance(std::chrono::hours(2));
        QCoro::waitFor(updates->blocked());
        QVERIFY(m_runs.isEmpty());
        m_clock->advance(std::chrono::hours(5));
        QCoro::waitFor(updates->blocked());
        QCOMPARE(m_runs, QList<bool>{true});
        // With automatic updates switched off, a blocked download starts no further run.
        m_autoUpdate = false;
        QCoro::waitFor(updates->blocked());
        QCOMPARE(m_runs.size(), 1);
    }

    void versionsAreReportedWithTheirLocations()
    {
        auto updates = watch();
        m_history = {record(QStringLiteral("a"), true, toLocalDateTime(m_clock->now()))};
        QCoro::waitFor(updates->reportVersions());
        const QVariantMap versions = m_events.back().second;
        QCOMPARE(m_events.back().first, QStringLiteral("binary_versions"));
        QCOMPARE(versions.value(QStringLiteral("yt_dlp")).toString(), QStringLiteral("1.0"));
        QCOMPARE(versions.value(QStringLiteral("ffmpeg_location")).toString(), QStringLiteral("managed"));
        // The probe for this tool throws; the report is still sent, with "unknown" and "missing"
        // in its place.
        QCOMPARE(versions.value(QStringLiteral("deno")).toString(), QStringLiteral("unknown"));
        QCOMPARE(versions.value(QStringLiteral("deno_location")).toString(), QStringLiteral("missing"));
    }

    void appUpdateChecksArePaced()
    {
        int checks = 0;
        auto timers = std::make_shared<ManualTimerSource>(m_clock);
        AppUpdateCheckCoordinator coordinator(
            [&checks]() -> QCoro::Task<AppUpdateCheckOutcome> {
                ++checks;
                co_return AppUpdateCheckOutcome::upToDate;
            },
            std::chrono::seconds(30), timers);
        coordinator.start();
        // A second start must not set up a second series of checks, or the counts below would
        // double.
        coordinator.start();
        timers->advance(std::chrono::seconds(0));
        QCOMPARE(checks, 1);
        // The second check is due 930 seconds after the first, 900 more than the 30 given to the
        // constructor. Stepping 929 and then 1 pins the exact moment.
        timers->advance(std::chrono::seconds(929));
        QCOMPARE(checks, 1);
        timers->advance(std::chrono::seconds(1));
        QCOMPARE(checks, 2);
        // A check asked for by hand runs without waiting for the timer and hands back the outcome;
        // no other check follows within the next 929 seconds.
        QCOMPARE(int(QCoro::waitFor(coordinator.checkNow())), int(AppUpdateCheckOutcome::upToDate));
        QCOMPARE(checks, 3);
        timers->advance(std::chrono::seconds(929));
        QCOMPARE(checks, 3);

        // 61 seconds is refused by the constructor itself, where 30 was accepted above, so a bad
        // value is caught before any check is planned.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 AppUpdateCheckCoordinator([]() -> QCoro::Task<AppUpdateCheckOutcome> {
                                     co_return AppUpdateCheckOutcome::failed;
                                 },
                                                           std::chrono::seconds(61), timers));
    }
};

KORVEL_TEST_CLASS(UpdateWatchTest);
#include "tst_update_watch.moc"
