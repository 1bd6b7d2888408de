/*
 * Drives the download notifier through changes of stored rows and through user calls, and checks
 * what its fakes saw: launches, vault moves and releases, effects, announcements and the error in
 * its state. The first tests cover rows saved in the vault's inbox, the next ones the fallback for
 * rows from the browser, the last ones retries and resumes that wait for a slot or skip the wait.
 * Each test fills in settings, vault and preferences before calling create, then changes rows and
 * lets the fixture's time pass before it looks at the results.
 */
#include "../domain/enum_compare.h"
#include "core/storage/preferences/preference_store.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The save folder is the one thing that sets a vault row apart from a plain row in these tests.
const QString inbox = QStringLiteral("/home/u/.local/share/korvel/vault/inbox/d1");

DownloadEntity vaultRow(qint64 id, DownloadStatus status) {
    DownloadEntity row = makeRow(id, status);
    row.savePath = inbox;
    return row;
}

// The intent id marks the row as coming from the browser; a test that needs the opposite clears it
// again.
DownloadEntity browserRow(qint64 id, const QString& platform) {
    DownloadEntity row = makeRow(id, DownloadStatus::downloading);
    row.browserIntentId = QStringLiteral("intent-%1").arg(id);
    row.platform = platform;
    return row;
}

} // namespace

class VaultAndRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void vaultRowWaitsForTheUnlockAndStartsAfterIt() {
        NotifierFixture f({vaultRow(1, DownloadStatus::queued), makeRow(2, DownloadStatus::queued)});
        f.vault = std::make_shared<FakeVault>();
        f.create();
        f.advance(100ms);
        // The locked row comes first in the list but doesn't hold up the plain row behind it.
        QCOMPARE(f.launcher->launched, QList<qint64>{2});
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::queued);
        QVERIFY(f.logLines.contains(QStringLiteral("Vault download 1 remains queued until Vault is unlocked.")));
        // A start-now request is refused with its reason while locked.
        const StartNowOutcome refused = waitTask(f.notifier->startNow(1));
        QCOMPARE(int(refused), int(StartNowOutcome::refused));
        QCOMPARE(f.notifier->state().error->key, QStringLiteral("downloads.startNeedsVaultUnlock"));

        f.vault->unlock();
        f.settle();
        // The unlock alone starts the waiting row, with no further call by the user. The list is
        // in launch order, so 2 stands before 1.
        QCOMPARE(f.launcher->launched, (QList<qint64>{2, 1}));
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        QVERIFY(f.vault->touches > 0);
        // The same counter again is no new unlock.
        const int touches = f.vault->touches;
        // The signal is sent by hand with the counter unchanged. A listener that reacted to the
        // signal itself and not to a new counter value would touch the vault again here.
        Q_EMIT f.vault->unlockSignalChanged(f.vault->unlockCounter);
        f.settle();
        QCOMPARE(f.vault->touches, touches);
    }

    void completedVaultRowMovesIntoTheVaultOnly_data() {
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("unlocked") << true;
        QTest::newRow("locked: stays in the inbox") << false;
    }
    void completedVaultRowMovesIntoTheVaultOnly() {
        QFETCH(bool, unlocked);
        NotifierFixture f({vaultRow(1, DownloadStatus::downloading)});
        f.vault = std::make_shared<FakeVault>();
        f.vault->unlocked = unlocked;
        QTemporaryDir dir;
        f.preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
        f.create();
        f.store->setStatus(1, DownloadStatus::completed);
        f.settle();
        // With the vault locked the row still completes, but nothing is moved and no error is
        // shown.
        QCOMPARE(f.vault->moved, unlocked ? QList<qint64>{1} : QList<qint64>{});
        QVERIFY(f.announced.isEmpty());
        // A vault download leaves no trace outside the vault: it isn't announced, and the count of
        // completed downloads isn't even created.
        QVERIFY(!f.preferences->getInt(QStringLiteral("rating_completed_count")));
        QVERIFY(f.notifier->state().error == std::nullopt);
    }

    void vaultRowThatStopsForGoodGivesItsReservationBack_data() {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("released");
        QTest::newRow("cancelled") << DownloadStatus::cancelled << QString() << true;
        QTest::newRow("failed for good") << DownloadStatus::failed << storedFailure(DownloadErrorCode::diskFull) << true;
        // A timeout is tried again by itself, so the row still needs its reservation. Releasing it
        // here would leave the coming retry without one.
        QTest::newRow("failed with a retry scheduled")
            << DownloadStatus::failed << storedFailure(DownloadErrorCode::networkTimeout) << false;
    }
    void vaultRowThatStopsForGoodGivesItsReservationBack() {
        QFETCH(DownloadStatus, status);
        QFETCH(QString, error);
        QFETCH(bool, released);
        NotifierFixture f({vaultRow(1, DownloadStatus::downloading)});
        f.vault = std::make_shared<FakeVault>();
        f.create();
        f.store->setStatus(1, status, error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        f.settle();
        QCOMPARE(f.vault->released, released ? QList<qint64>{1} : QList<qint64>{});
        QVERIFY(f.announced.isEmpty());
    }

    void releasedReservationIsReacquiredOnlyByTheUser() {
        NotifierFixture f({vaultRow(1, DownloadStatus::downloading)});
        f.vault = std::make_shared<FakeVault>();
        f.vault->unlocked = true;
        // The vault is unlocked and the reservation already released before the failure, so what
        // stops the retry below is the reservation and not the lock.
        f.vault->reservations.insert(1, DownloadVaultPort::ReservationPhase::released);
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::networkTimeout));
        // Time enough for the scheduled retry to come due. It ends in an error and launches
        // nothing, and it doesn't ask the vault for a new reservation.
        f.advance(31s + 999ms);
        QVERIFY(f.launcher->retried.isEmpty());
        QCOMPARE(f.notifier->state().error->key, QStringLiteral("vault_reservation_not_retryable"));
        QVERIFY(f.vault->reacquired.isEmpty());

        // A user's retry does ask the vault. When the vault can't grant the reservation, the retry
        // is not accepted and the state names the reason.
        f.vault->reacquireOutcome = DownloadVaultPort::ReacquireOutcome::storageUnavailable;
        QVERIFY(!waitTask(f.notifier->retryDownloadAccepted(1)));
        QCOMPARE(f.notifier->state().error->key, QStringLiteral("vault_capacity_storage_unavailable"));

        f.vault->reacquireOutcome = DownloadVaultPort::ReacquireOutcome::granted;
        QVERIFY(waitTask(f.notifier->retryDownloadAccepted(1)));
        // Both user retries asked for the reservation, but only the granted one reached the
        // launcher.
        QCOMPARE(f.vault->reacquired, (QList<qint64>{1, 1}));
        QCOMPARE(f.launcher->retried, QList<qint64>{1});
    }

    void browserRowGetsOneRecipeFallback() {
        NotifierFixture f({browserRow(1, QStringLiteral("vimeo"))});
        f.settings.notificationsEnabled = true;
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::loginRequired));
        // Read without settling first: the failure must be reported as recovering at once, while
        // the fallback is still to come.
        QCOMPARE(f.effects->events.last(), QStringLiteral("failed 1 recovering"));
        // Without the scheduled delay: only the back-off of the first attempt.
        f.settle();
        // Checks both sides of the one-second back-off: nothing after 999 ms, the launch with the
        // last millisecond.
        f.advance(1s - 1ms);
        QVERIFY(f.launcher->retried.isEmpty());
        f.advance(1ms);
        QCOMPARE(f.launcher->retried, QList<qint64>{1});
        QVERIFY(f.launcher->retryLaunches[0].browserRecipeFallback);
        QVERIFY(!f.launcher->retryLaunches[0].manual);
        // A failure that is still being recovered from isn't announced; only the final one below
        // is.
        QVERIFY(f.announced.isEmpty());

        // The second failure of the same kind is final and announced.
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::loginRequired));
        f.settle();
        // The same error now ends differently because the one fallback is spent. The launch count
        // stays at 1.
        QCOMPARE(f.effects->events.last(), QStringLiteral("failed 1 final"));
        QCOMPARE(f.launcher->retried.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.announced.size(), 1, 10000);

        // A user's retry earns one more fallback.
        QVERIFY(waitTask(f.notifier->retryDownloadAccepted(1)));
        // The user's own launch is the second entry and already uses the fallback recipe. It is
        // flagged as manual, unlike the automatic one before it.
        QVERIFY(f.launcher->retryLaunches[1].browserRecipeFallback);
        QVERIFY(f.launcher->retryLaunches[1].manual);
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::loginRequired));
        QCOMPARE(f.effects->events.last(), QStringLiteral("failed 1 recovering"));
        f.settle();
        f.advance(1s);
        // Three launches in all: the first fallback, the user's retry, and the fallback which that
        // retry earned.
        QCOMPARE(f.launcher->retried.size(), 3);
    }

    void rowsThatGetNoRecipeFallback_data() {
        QTest::addColumn<bool>("fromBrowser");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("error");
        const QString login = storedFailure(DownloadErrorCode::loginRequired);
        // The spaces and capitals are deliberate input: the platform has to be recognised in spite
        // of them. The other rows use vimeo, so that something else is what rules the fallback
        // out.
        QTest::newRow("strict browser YouTube") << true << " YouTube " << DownloadMethod::ytdlp << login;
        QTest::newRow("one-shot POST") << true << "vimeo" << DownloadMethod::directPostOnce << login;
        QTest::newRow("code without a fallback")
            << true << "vimeo" << DownloadMethod::ytdlp << storedFailure(DownloadErrorCode::diskFull);
        QTest::newRow("not from the browser") << false << "vimeo" << DownloadMethod::ytdlp << login;
    }
    void rowsThatGetNoRecipeFallback() {
        QFETCH(bool, fromBrowser);
        QFETCH(QString, platform);
        QFETCH(QString, method);
        QFETCH(QString, error);
        DownloadEntity row = browserRow(1, platform);
        row.downloadMethod = method;
        if (!fromBrowser)
            row.browserIntentId.reset();
        NotifierFixture f({row});
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, error);
        // Far longer than the one-second back-off, so a fallback that was merely delayed would
        // show up.
        f.advance(10min);
        QCOMPARE(f.effects->events.last(), QStringLiteral("failed 1 final"));
        QVERIFY(f.launcher->retried.isEmpty());
    }

    void pauseRetiresAParkedRetry() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::failed)});
        // With one slot, held by row 1, the retry of row 2 is accepted but has to wait. The same
        // setup serves the resume test below.
        f.settings.maxConcurrentDownloads = 1;
        f.create();
        QVERIFY(waitTask(f.notifier->retryDownloadAccepted(2)));
        QCOMPARE(f.notifier->state().waitingForSlotIds, QSet<qint64>{2});
        // A second retry of the parked row is answered and dropped.
        QVERIFY(waitTask(f.notifier->retryDownloadAccepted(2)));
        QCOMPARE(f.launcher->retried.size(), 0);
        // Pausing the row that holds the slot frees it, and a pause of the
        // parked row retires its retry before the slot frees.
        waitTask(f.notifier->pauseDownload(2));
        QVERIFY(f.notifier->state().waitingForSlotIds.isEmpty());
        QVERIFY(waitTask(f.notifier->pauseDownload(1)));
        f.advance(100ms);
        QVERIFY(f.launcher->retried.isEmpty());
        // Retiring the retry leaves the row failed; it doesn't become paused.
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::failed);
    }

    void withdrawnResumeDoesNotStartWhenASlotFrees() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::paused)});
        f.settings.maxConcurrentDownloads = 1;
        f.create();
        QVERIFY(waitTask(f.notifier->resumeDownload(2)));
        QCOMPARE(f.notifier->state().waitingForSlotIds, QSet<qint64>{2});
        // The withdrawal comes while row 1 still holds the slot. Completing row 1 then frees it,
        // and row 2 must stay paused.
        QVERIFY(f.notifier->withdrawWaitingResume(2));
        f.store->setStatus(1, DownloadStatus::completed);
        f.advance(100ms);
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::paused);
    }

    void missingFileAndDeferredLiveStartsRunAtOnce() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::queued)});
        // With automatic starts off, the queued row can only be launched by the explicit call
        // below.
        f.settings.autoStartDownloads = false;
        f.create();
        QVERIFY(waitTask(f.notifier->redownloadMissingFileAccepted(1)));
        QVERIFY(waitTask(f.notifier->resumeDeferredLiveDownload(2)));
        QCOMPARE(f.launcher->retried, (QList<qint64>{1, 2}));
        // The missing file is fetched from the beginning at the user's request and uses up an
        // attempt. The deferred live start is automatic, continues as it stands and costs no
        // attempt. The "by row" and "by auto" events below reflect the same difference.
        const RetryLaunch missing = f.launcher->retryLaunches[0];
        QVERIFY(missing.manual && missing.restartFromBeginning && missing.consumeRetryAttempt);
        const RetryLaunch live = f.launcher->retryLaunches[1];
        QVERIFY(!live.manual && !live.restartFromBeginning && !live.consumeRetryAttempt);
        QVERIFY(f.effects->events.contains(QStringLiteral("started 1 by row")));
        QVERIFY(f.effects->events.contains(QStringLiteral("started 2 by auto")));
    }
};

KORVEL_TEST_CLASS(VaultAndRecoveryTest);
#include "tst_vault_and_recovery.moc"
