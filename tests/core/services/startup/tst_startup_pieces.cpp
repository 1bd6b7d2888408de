/*
 * Covers small startup helpers that need no event loop: reading the command line, recognising and
 * parsing child window arguments, timing the startup, and choosing the speed limit in force. Most
 * cases are tables of input and expected result. The profiler test is different: it is one
 * sequence on a manual clock, where each step depends on the marks, label and log lines left by
 * the steps before it.
 */
#include "core/providers/app/speed_limit.h"
#include "core/services/startup/app_launch_intent.h"
#include "core/services/startup/child_window_arguments.h"
#include "core/services/startup/startup_profiler.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class StartupPiecesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchIntent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("exact") << QStringList{"--background-live-watch"} << true;
        // The flag may stand at any position and is compared after trimming and without regard to
        // case. The next row shows that the whole argument must match, so a value after it is not
        // accepted.
        QTest::newRow("case and blanks, later") << QStringList{"korvel://x", "  --Background-Live-Watch "} << true;
        QTest::newRow("other") << QStringList{"--background-live-watch=1"} << false;
    }
    void launchIntent()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QCOMPARE(AppLaunchIntent::parse(arguments).startsHidden(), hidden);
    }

    void childWindowDetection()
    {
        // Three arguments are needed, and the first must match in exact case: this call lacks the
        // third and the next one has the wrong case.
        QVERIFY(!isDesktopMultiWindowEngine({"multi_window", "1"}));
        QVERIFY(!isDesktopMultiWindowEngine({"Multi_Window", "1", "{}"}));
        QVERIFY(isDesktopMultiWindowEngine({"multi_window", "1", "{}"}));
        // The third argument is handed on as raw text; parsing it is a separate step.
        QCOMPARE(childWindowControllerFrom({"multi_window", "7", "{\"a\":1}"})->argumentText, QStringLiteral("{\"a\":1}"));
    }

    void childWindowArguments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("not json") << "{windowType:" << false;
        // This row and the next are valid JSON but not objects, and only an object is accepted.
        QTest::newRow("array") << "[1,2]" << false;
        QTest::newRow("string") << "\"floating_capture\"" << false;
        QTest::newRow("object") << "{\"windowType\":\"floating_capture\"}" << true;
    }
    void childWindowArguments()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(parseChildWindowArguments(text).has_value(), valid);
    }

    void profilerMarks()
    {
        auto clock = std::make_shared<test::ManualClock>();
        QStringList lines;
        StartupProfiler profiler(clock, [&lines](const QString& line) { lines << line; });
        profiler.mark(QStringLiteral("first"));
        QCOMPARE(profiler.marks()[0].totalMs, 0);
        QCOMPARE(profiler.marks()[0].deltaMs, 0);
        QCOMPARE(profiler.label(), QStringLiteral("startup"));

        profiler.reset(QStringLiteral("cold_start"));
        // With no marks after the reset nothing is logged, while buildSummary() still gives a text
        // that says so.
        profiler.logSummary(QStringLiteral("first_frame"));
        QVERIFY(lines.isEmpty());
        QCOMPARE(profiler.buildSummary(QStringLiteral("first_frame")),
                 QStringLiteral("\u23F1\uFE0F [Startup] cold_start first_frame: no marks recorded"));
        // Times are cut to whole milliseconds, not rounded: 5.9 ms reads as 5, and 3 ms later 8.9
        // ms reads as 8.
        clock->advance(std::chrono::microseconds(5900));
        profiler.mark(QStringLiteral("a"));
        clock->advance(std::chrono::milliseconds(3));
        profiler.mark(QStringLiteral("b"));
        QCOMPARE(profiler.marks()[1].totalMs, 8);
        QCOMPARE(profiler.marks()[1].deltaMs, 3);
        QCOMPARE(*profiler.totalMsOf(QStringLiteral("a")), 5);
        QVERIFY(!profiler.totalMsOf(QStringLiteral("missing")));
        // Marks made before this summary were silent; after it a mark logs a line of its own, as
        // "late" does.
        profiler.logSummary(QStringLiteral("background"), true);
        QCOMPARE(lines.last(), QStringLiteral("\u23F1\uFE0F [Startup] cold_start background: a 5ms | b 8ms"));
        profiler.mark(QStringLiteral("late"));
        QCOMPARE(lines.last(), QStringLiteral("\u23F1\uFE0F [Startup] cold_start late: +0ms (8ms total)"));
        profiler.reset(QStringLiteral("child_engine"));
        profiler.mark(QStringLiteral("after reset"));
        // Still the summary and the late mark only: the reset makes marks silent again.
        QCOMPARE(lines.size(), 2);
    }

    void speedLimit_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("global");
        QTest::addColumn<int>("quiet");
        QTest::addColumn<qint64>("bytes"); // -1: unlimited
        // Start and end are minutes of the day, and a start after the end wraps past midnight: for
        // 1320 to 360, both 23:00 (1380) and 01:00 (60) are inside. Limits are in units of 1024
        // bytes, and 0 means that limit is not set.
        QTest::newRow("inside, no global") << true << 22 * 60 << 6 * 60 << QTime(23, 0) << 0 << 500 << qint64(500 * 1024);
        // With both limits set inside the window the smaller one wins, here 300 over 500.
        QTest::newRow("inside, smaller global") << true << 22 * 60 << 6 * 60 << QTime(1, 0) << 300 << 500 << qint64(300 * 1024);
        QTest::newRow("inside, no quiet") << true << 60 << 120 << QTime(1, 30) << 300 << 0 << qint64(300 * 1024);
        QTest::newRow("outside") << true << 22 * 60 << 6 * 60 << QTime(12, 0) << 0 << 500 << qint64(-1);
        QTest::newRow("end is exclusive") << true << 60 << 120 << QTime(2, 0) << 0 << 500 << qint64(-1);
        // Equal ends make an empty window, not a full day, so even the start minute itself is
        // outside.
        QTest::newRow("start equals end") << true << 60 << 60 << QTime(1, 0) << 0 << 500 << qint64(-1);
        // 01:00 lies within 0 to 1439, so only the disabled switch keeps the quiet limit from
        // applying.
        QTest::newRow("off, no global") << false << 0 << 1439 << QTime(1, 0) << 0 << 500 << qint64(-1);
        QTest::newRow("off, global") << false << 0 << 1439 << QTime(1, 0) << 200 << 500 << qint64(200 * 1024);
    }
    void speedLimit()
    {
        QFETCH(bool, enabled);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QTime, now);
        QFETCH(int, global);
        QFETCH(int, quiet);
        QFETCH(qint64, bytes);
        // The settings take quiet before global, the reverse of the columns. Both are int, so a
        // swap would compile and show only in the results.
        const auto limit = resolveSpeedLimitBytes({enabled, start, end, quiet, global}, now);
        QCOMPARE(limit.value_or(-1), bytes);
    }
};

KORVEL_TEST_CLASS(StartupPiecesTest);
#include "tst_startup_pieces.moc"
