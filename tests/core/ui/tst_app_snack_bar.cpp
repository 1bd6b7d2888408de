/*
 * Checks the toast rules as plain functions and the snack bar as a holder of one toast at a time.
 * init() gives each test, and each data row, a new bar over a manual clock and manual timers, so
 * nothing waits for real time. show() and progress() fill current(), and moving the timers forward
 * is what lets a toast close. Ordinary toasts and progress share the one place, so the tests also
 * check what each does to the state the other left.
 */
#include "core/ui/app_snack_bar.h"
#include "core/ui/toast_rules.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;

class AppSnackBarTest : public QObject {
    Q_OBJECT

    std::shared_ptr<test::ManualClock> m_clock;
    // Built over m_clock. Tests of closing move the timers; the repeat test, which needs only the
    // time between two toasts, moves the clock.
    std::shared_ptr<test::ManualTimerSource> m_timers;
    std::unique_ptr<AppSnackBar> m_bar;

private Q_SLOTS:
    void init() {
        m_clock = std::make_shared<test::ManualClock>();
        m_timers = std::make_shared<test::ManualTimerSource>(m_clock);
        m_bar = std::make_unique<AppSnackBar>(m_clock, m_timers);
    }

    void readingTime_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("short success raised to 6 s")
            << QString(20, QLatin1Char('a')) << false << qint64(6000);
        // Lies below the 24 s that longer errors are lowered to, so this row checks the
        // calculation and not a limit.
        QTest::newRow("300-character error") << QString(300, QLatin1Char('a')) << true << qint64(17500);
        QTest::newRow("500-character error lowered to 24 s")
            << QString(500, QLatin1Char('a')) << true << qint64(24000);
        QTest::newRow("long info lowered to 14 s")
            << QString(400, QLatin1Char('a')) << false << qint64(14000);
        // 200 flags of two code points each count as 200 characters.
        QString flags;
        for (int i = 0; i < 200; ++i)
            flags += QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
        // A flag is 4 UTF-16 units, so the message has 800 units and 400 code points. By either
        // count it would reach the 14 s that 400 letters get above; 12 s comes only from counting
        // 200.
        QTest::newRow("graphemes, not code units") << flags << false << qint64(12000);
    }
    void readingTime() {
        QFETCH(QString, message);
        QFETCH(bool, error);
        QFETCH(qint64, ms);
        QCOMPARE(ToastRules::readingTime(message, error).count(), ms);
    }

    void maxLines_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << QStringLiteral("a") << true << 5;
        QTest::newRow("two lines") << QStringLiteral("a\nb") << false << 5;
        // The action makes room for one more line, 6 instead of 5. At seven lines it changes
        // nothing, as the result is 12 either way.
        QTest::newRow("two lines, action") << QStringLiteral("a\nb") << true << 6;
        QTest::newRow("seven lines") << QStringLiteral("1\n2\n3\n4\n5\n6\n7") << false << 12;
        QTest::newRow("seven lines, action") << QStringLiteral("1\n2\n3\n4\n5\n6\n7") << true << 12;
    }
    void maxLines() {
        QFETCH(QString, message);
        QFETCH(bool, hasAction);
        QFETCH(int, lines);
        QCOMPARE(ToastRules::maxLinesFor(message, hasAction), lines);
    }

    void repeatsWithinTenSecondsRaiseTheBadge() {
        const QString saved = QStringLiteral("Saved");
        m_bar->show(AppSnackBar::Success, saved);
        QCOMPARE(m_bar->current().repeatCount, 1);
        m_clock->advance(3s);
        m_bar->show(AppSnackBar::Success, saved);
        QCOMPARE(m_bar->current().repeatCount, 2);
        m_clock->advance(3s);
        m_bar->show(AppSnackBar::Success, saved);
        QCOMPARE(m_bar->current().repeatCount, 3);
        // Ten seconds after the last repeat is already too late: the limit itself is outside the
        // window, and the count starts again at 1.
        m_clock->advance(10s);
        m_bar->show(AppSnackBar::Success, saved);
        QCOMPARE(m_bar->current().repeatCount, 1);
        // Another message has its own count, even with no time in between.
        m_bar->show(AppSnackBar::Info, QStringLiteral("Other"));
        QCOMPARE(m_bar->current().repeatCount, 1);
    }

    void aToastClosesAfterItsDurationAndANewOneReplacesIt() {
        m_bar->show(AppSnackBar::Info, QStringLiteral("First"));
        QCOMPARE(m_bar->current().durationMs, 6000);
        // One second before the first toast would close.
        m_timers->advance(5s);
        m_bar->show(AppSnackBar::Error, QStringLiteral("Second"));
        QCOMPARE(m_bar->current().message, QStringLiteral("Second"));
        QCOMPARE(m_bar->current().durationMs, 10000);
        // The first toast's timer no longer closes anything.
        m_timers->advance(2s);
        // Now 7 s after the first toast appeared, past its 6 s, and only 2 s into the second.
        QVERIFY(m_bar->showing());
        // 2 + 8 = 10 s, exactly the second toast's duration.
        m_timers->advance(8s);
        QVERIFY(!m_bar->showing());

        // A duration given by the caller is taken as it is, not lowered to the 14 s that bound a
        // long info message.
        m_bar->show(AppSnackBar::Success, QStringLiteral("Given"), {}, {}, 70s);
        QCOMPARE(m_bar->current().durationMs, 70000);
    }

    void promptLastsSixSecondsAndActionClosesFirst() {
        int ran = 0;
        // Starts as true so that the check below passes only if the action ran and found the toast
        // closed.
        bool showingWhenRun = true;
        m_bar->show(AppSnackBar::Prompt, QString(300, QLatin1Char('x')), QStringLiteral("Schedule"), [&] {
            ++ran;
            showingWhenRun = m_bar->showing();
        });
        // The length of the message does not count for a prompt: 300 letters still give 6 s.
        QCOMPARE(m_bar->current().durationMs, 6000);
        QVERIFY(m_bar->current().hasAction);
        m_bar->triggerAction();
        QCOMPARE(ran, 1);
        QVERIFY(!showingWhenRun);
        // A label without an action shows no button.
        m_bar->show(AppSnackBar::Info, QStringLiteral("No action"), QStringLiteral("Label"));
        QVERIFY(!m_bar->current().hasAction);
    }

    void progressUpdatesInPlaceAndCompletes() {
        m_bar->progress(QStringLiteral("job"), QStringLiteral("Copying"), -0.5);
        // Compared after the updates to show that they changed this toast and did not put up a new
        // one.
        const int generation = m_bar->current().generation;
        // Progress is held between 0 and 1: -0.5 becomes 0, and 2 becomes 1 further down.
        QCOMPARE(m_bar->current().progress, 0.0);
        m_bar->progress(QStringLiteral("job"), QStringLiteral("Copying"), 0.42);
        QCOMPARE(m_bar->current().progress, 0.42);
        m_bar->progress(QStringLiteral("job"), QStringLiteral("Copying"), 2);
        QCOMPARE(m_bar->current().progress, 1.0);
        QCOMPARE(m_bar->current().generation, generation);
        // One hour, so a long job's toast is not closed by the reading time of its message.
        QCOMPARE(m_bar->current().durationMs, 3'600'000);

        m_bar->completeProgress(QStringLiteral("job"), QStringLiteral("Copied"), true);
        QVERIFY(m_bar->current().done);
        QVERIFY(m_bar->current().succeeded);
        // A completed toast stays for 900 ms: still there at 899, gone one later.
        m_timers->advance(899ms);
        QVERIFY(m_bar->showing());
        m_timers->advance(1ms);
        QVERIFY(!m_bar->showing());
        QVERIFY(m_bar->progressId().isEmpty());
    }

    void completingAnUnknownProgressShowsAPlainToast() {
        // No progress was shown under this id, so there is no toast to complete; the failure is
        // reported as a new warning.
        m_bar->completeProgress(QStringLiteral("gone"), QStringLiteral("Partly copied"), false);
        QCOMPARE(m_bar->current().kind, int(AppSnackBar::Warning));
        QCOMPARE(m_bar->current().durationMs, 6000);
    }

    void anOrdinaryToastFreesTheProgressId() {
        m_bar->progress(QStringLiteral("job"), QStringLiteral("Copying"), 0.3);
        m_bar->show(AppSnackBar::Info, QStringLiteral("Meanwhile"));
        QVERIFY(m_bar->progressId().isEmpty());
        // The id was given up, so this puts up a progress toast again in place of the ordinary
        // one.
        m_bar->progress(QStringLiteral("job"), QStringLiteral("Copying"), 0.5);
        QCOMPARE(m_bar->current().kind, int(AppSnackBar::Progress));
        QCOMPARE(m_bar->current().progress, 0.5);
    }

    void dialogCountNeverGoesNegative() {
        // A close without an open is dropped, not owed: the count goes 0, 1, 2, 1. Had it gone to
        // -1, the end would be 0.
        m_bar->dialogClosed();
        QCOMPARE(m_bar->openDialogs(), 0);
        m_bar->dialogOpened();
        m_bar->dialogOpened();
        m_bar->dialogClosed();
        QCOMPARE(m_bar->openDialogs(), 1);
    }
};

KORVEL_TEST_CLASS(AppSnackBarTest);
#include "tst_app_snack_bar.moc"
