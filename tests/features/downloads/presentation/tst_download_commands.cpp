/*
 * Checks the actions on a single download: starting it at once, changing its priority, saving its
 * note and withdrawing a parked resume. startNow() is covered most closely, with its three
 * outcomes and the reasons for a refusal, which are read from the notifier's error key. The
 * fixture's launcher records the ids it was asked to start, so a test can tell an accepted start
 * from one that really launched something. Settings are changed before create() where the start-up
 * itself must not launch a row.
 */
#include "../domain/enum_compare.h"
#include "core/utils/url/platform_detector.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Turns the outcome into a word, so that a failing QCOMPARE prints a readable name. The switch has
// no default, which lets the compiler warn when an enumerator is added.
QString outcomeName(StartNowOutcome outcome) {
    switch (outcome) {
    case StartNowOutcome::accepted:
        return QStringLiteral("accepted");
    case StartNowOutcome::waitingForSlot:
        return QStringLiteral("waitingForSlot");
    case StartNowOutcome::refused:
        return QStringLiteral("refused");
    }
    return {};
}
} // namespace

class DownloadCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startNowStartsAheadOfTheQueue() {
        NotifierFixture f({makeRow(1, DownloadStatus::queued), makeRow(2, DownloadStatus::pending)});
        // With automatic starts off, an entry in `launched` can come from startNow() alone. Row 1
        // is listed first, yet 2 is the one that starts.
        f.settings.autoStartDownloads = false;
        f.create();
        QCOMPARE(outcomeName(waitTask(f.notifier->startNow(2))), QStringLiteral("accepted"));
        QCOMPARE(f.launcher->launched, QList<qint64>{2});
        // Already running: accepted without a second start.
        QCOMPARE(outcomeName(waitTask(f.notifier->startNow(2))), QStringLiteral("accepted"));
        QCOMPARE(f.launcher->launched, QList<qint64>{2});
    }

    void startNowWaitsForASlotAndStartsFirstWhenOneFrees() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::queued),
                           makeRow(3, DownloadStatus::queued)});
        f.settings.maxConcurrentDownloads = 1;
        f.create();
        QCOMPARE(outcomeName(waitTask(f.notifier->startNow(2))), QStringLiteral("waitingForSlot"));
        f.store->setStatus(1, DownloadStatus::completed);
        f.advance(std::chrono::milliseconds(100));
        // Rows 2 and 3 were both queued for the one slot. It goes to 2, which asked for it, and 3
        // is left waiting.
        QCOMPARE(f.launcher->launched, QList<qint64>{2});
    }

    void startNowRefusals() {
        NotifierFixture f(
            {makeRow(1, DownloadStatus::queued, QStringLiteral("https://www.youtube.com/watch?v=a"))});
        f.settings.autoStartDownloads = false;
        f.create();
        f.gate->setUpdateRequired(true);
        QCOMPARE(outcomeName(waitTask(f.notifier->startNow(1))), QStringLiteral("refused"));
        QCOMPARE(f.notifier->state().errorKey(), QStringLiteral("downloads.startHeldForUpdate"));
        f.gate->setUpdateRequired(false);

        // Failures are recorded under a key derived from the URL, so the test has to derive it the
        // same way for the breaker to apply to this row.
        const QString key = PlatformDetector::circuitKey(f.store->rows[0].url);
        // Three failures are enough to open the breaker for this key.
        for (int i = 0; i < 3; ++i)
            f.breaker->recordFailure(key);
        QCOMPARE(outcomeName(waitTask(f.notifier->startNow(1))), QStringLiteral("refused"));
        QCOMPARE(f.notifier->state().errorKey(), QStringLiteral("downloads.circuitBreakerOpen"));
        QVERIFY(f.notifier->state().errorArguments().contains(QStringLiteral("seconds")));

        // Five minutes later the breaker no longer refuses the row. Without this step its refusal
        // could hide the Wi-Fi one that is checked next.
        f.clock->advance(std::chrono::minutes(5));
        f.settings.wifiOnlyMode = true;
        f.onWifi = false;
        QCOMPARE(outcomeName(waitTask(f.notifier->startNow(1))), QStringLiteral("refused"));
        QCOMPARE(f.notifier->state().errorKey(), QStringLiteral("wifiOnly.notOnWifi"));
        QVERIFY(f.launcher->launched.isEmpty());
    }

    void daemonOwnedRowsAreLeftToTheDaemon() {
        NotifierFixture f({makeRow(1, DownloadStatus::queued)});
        f.store->daemonOwned = {1};
        f.settings.autoStartDownloads = false;
        f.create();
        // The start counts as accepted, but the launcher must stay idle; otherwise the same row
        // would be downloaded twice.
        QCOMPARE(outcomeName(waitTask(f.notifier->startNow(1))), QStringLiteral("accepted"));
        QVERIFY(f.launcher->launched.isEmpty());
    }

    void priorityIsShownAtOnceAndTakenBackWhenTheWriteFails() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed)});
        f.create();
        QVERIFY(waitTask(f.notifier->setPriority(1, DownloadPriority::high)));
        QCOMPARE(f.notifier->state().downloads[0].priority, 1);
        f.store->priorityWriteFails = true;
        QVERIFY(!waitTask(f.notifier->setPriority(1, DownloadPriority::low)));
        // High is stored as 1. The failed change to low must leave that value showing, not the one
        // that was never written.
        QCOMPARE(f.notifier->state().downloads[0].priority, 1);
        // The false result is the sole sign of the failure; no error is put into the state.
        QVERIFY(!f.notifier->state().hasError());
        QVERIFY(!waitTask(f.notifier->setPriority(99, DownloadPriority::low)));
    }

    void notesAreCutWithoutSplittingASurrogatePair() {
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
        // 199 letters, a pair of two units and four more letters make 205 units. A cut at the
        // limit of 200 would keep half of the pair, so the note ends at 199.
        const QString longNote = QString(199, QLatin1Char('a')) + smile + QStringLiteral("tail");
        const QString cut = DownloadsNotifier::cutNote(longNote);
        QCOMPARE(cut, QString(199, QLatin1Char('a')));
        // Here the pair fills units 199 and 200 exactly, so it is kept whole and just the x is
        // dropped.
        QCOMPARE(
            DownloadsNotifier::cutNote(QString(198, QLatin1Char('a')) + smile + QStringLiteral("x")).size(),
            200);
        QCOMPARE(DownloadsNotifier::cutNote(QStringLiteral("keep  \n")), QStringLiteral("keep"));

        NotifierFixture f({makeRow(1, DownloadStatus::completed)});
        f.create();
        QVERIFY(waitTask(f.notifier->saveUserNote(1, longNote)).isSuccess());
        QCOMPARE(f.store->rows[0].userNote, cut);
    }

    void withdrawingAWaitingResumeKeepsTheRowPaused() {
        NotifierFixture f({makeRow(1, DownloadStatus::paused)});
        f.create();
        // Parked directly, which spares the test from filling the slots with another download
        // first.
        f.notifier->parkForSlot(1, DownloadStatus::paused, []() -> QCoro::Task<bool> { co_return true; });
        QVERIFY(f.notifier->withdrawWaitingResume(1));
        QVERIFY(f.notifier->state().waitingForSlotIds.isEmpty());
        // The first call removed the entry, so a second one finds nothing to withdraw and says so.
        QVERIFY(!f.notifier->withdrawWaitingResume(1));
    }
};

KORVEL_TEST_CLASS(DownloadCommandsTest);
#include "tst_download_commands.moc"
