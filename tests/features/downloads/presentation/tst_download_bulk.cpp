/*
 * Drives the notifier's pause, resume, cancel, delete, move and clean-up actions, mostly on
 * several rows at once, and checks how partial failure is reported. Each test fills a
 * NotifierFixture with rows, sets the limits or failures it wants, calls create() and then waits
 * for the action. Results are read from the returned counts, the notifier's state, the rows in the
 * store and the log lines. Where a slot or a dispatch pass is involved, the test also has to move
 * time on with advance() or settle().
 */
#include "../domain/enum_compare.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

class DownloadBulkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bulkPauseCountsOnlyEligibleMembersAndSurvivesAThrowingOne() {
        NotifierFixture f({makeRow(1, DownloadStatus::paused), makeRow(2, DownloadStatus::downloading),
                           makeRow(3, DownloadStatus::downloading), makeRow(4, DownloadStatus::downloading)});
        f.commands->throwsFor.insert(3);
        f.create();
        // Row 1 is already paused and counts neither as done nor as failed, so four ids give 2 and
        // 1. Row 3 stands between 4 and 2 in the list, so pausing both of them shows that its
        // exception did not end the run.
        const auto [ok, failed] = waitTask(f.notifier->bulkPause({4, 3, 2, 1}));
        QCOMPARE(ok, 2);
        QCOMPARE(failed, 1);
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::paused);
        KORVEL_COMPARE_ENUM(f.statusOf(4), DownloadStatus::paused);
        QVERIFY(std::any_of(f.logLines.cbegin(), f.logLines.cend(),
                            [](const QString& line) { return line.startsWith("Bulk pause failed for 3"); }));
    }

    void pauseAndCancelOfSettledRowsNeedNothing() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::merging)});
        f.create();
        // A row that has nothing left to pause is a success, not an error; the log line says why
        // nothing was done.
        QVERIFY(waitTask(f.notifier->pauseDownload(1)));
        QVERIFY(f.logLines.contains("Pause of 1 not needed: completed"));
        // No row has the id 9. It is treated like one removed in the meantime, which also counts
        // as success.
        QVERIFY(waitTask(f.notifier->pauseDownload(9)));
        QVERIFY(f.logLines.contains("Pause of 9 not needed: removed"));
        // Merging is the case that does refuse a pause, with a message for the user. Cancelling
        // the same row is allowed, as the last lines show.
        QVERIFY(!waitTask(f.notifier->pauseDownload(2)));
        QCOMPARE(f.notifier->state().errorKey(), QStringLiteral("downloads.pauseProcessing"));
        QVERIFY(waitTask(f.notifier->cancelDownload(1)));
        QVERIFY(waitTask(f.notifier->cancelDownload(2)));
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::cancelled);
    }

    void resumeWithoutAFreeSlotWaitsOnce() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::paused)});
        f.settings.maxConcurrentDownloads = 1;
        f.create();
        // Row 1 holds the single slot, so the resume is accepted but parked: the result is true,
        // the id is listed as waiting and the stored status remains paused.
        QVERIFY(waitTask(f.notifier->resumeDownload(2)));
        QCOMPARE(f.notifier->state().waitingForSlotIds, QSet<qint64>{2});
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::paused);
        QVERIFY(waitTask(f.notifier->resumeDownload(2))); // already waiting: nothing more
        f.gate->setUpdateRequired(true);
        // The required update is checked before the shortcut for rows already waiting, so even a
        // parked row is refused. It does not lose its place, since it starts below without another
        // resume.
        QVERIFY(!waitTask(f.notifier->resumeDownload(2)));
        f.gate->setUpdateRequired(false);
        f.store->setStatus(1, DownloadStatus::completed);
        // The freed slot is handed out a little later and not inside setStatus(), so time has to
        // move before row 2 can start.
        f.advance(100ms);
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::downloading);
        QVERIFY(f.notifier->state().waitingForSlotIds.isEmpty());
    }

    void bulkDeleteGoesOnAfterARefusalAndShowsTheFirstFailure() {
        DownloadEntity done = makeRow(3, DownloadStatus::completed);
        done.localThumbnailPath = "/thumbs/3.jpg";
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::failed), done});
        f.commands->fileStays.insert(2);
        f.create();
        f.effects->events.clear();
        // The three ids meet three different ends: 1 is refused because it is downloading, 2 fails
        // because its file stays, and 3 is deleted.
        const auto outcome = waitTask(f.notifier->bulkDelete({1, 2, 3}, true));
        QCOMPARE(outcome.succeeded, 1);
        QCOMPARE(outcome.failed, 2);
        QCOMPARE(outcome.acceptedIds, QSet<qint64>{3});
        QCOMPARE(outcome.errors.size(), 2);
        QVERIFY(outcome.errors[0].startsWith("Delete #1: Can't delete while downloading"));
        // The state shows the first failure alone, while the outcome carries both. bulkMove,
        // tested below, joins its failures instead.
        QCOMPARE(f.notifier->state().errorText(), QStringLiteral("Can't delete while downloading"));
        QVERIFY(f.effects->events.contains("thumbnail gone 3"));
        // Follow-up work such as clearing the watch is done for the deleted row and not for the
        // two that were kept.
        QCOMPARE(f.commands->watchCleared, QList<qint64>{3});
        QVERIFY(f.logLines.contains("Bulk delete: 1 ok, 2 failed"));
    }

    void aFileThatStaysHasItsOwnMessage() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed)});
        f.commands->fileStays.insert(1);
        f.create();
        QVERIFY(!waitTask(f.notifier->deleteDownload(1, true)));
        QCOMPARE(f.notifier->state().errorKey(), QStringLiteral("downloads.fileNotDeleted"));
    }

    void orphanedEntriesAreRemovedUnlessTheirFileCameBack() {
        QTemporaryDir dir;
        DownloadEntity gone = makeRow(1, DownloadStatus::completed);
        gone.savePath = dir.path();
        DownloadEntity back = makeRow(2, DownloadStatus::completed);
        back.savePath = dir.path();
        NotifierFixture f({gone, back});
        f.create();
        f.advance(0ms);
        // Neither file exists in the temporary folder, so both rows get flagged. The check
        // finishes in its own time, hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, (QSet<qint64>{1, 2}), 10000);
        // Row 2's file appears after the row was flagged. The clean-up must look at the disk again
        // and not rely on fileMissingIds, or it would remove a row whose file is there.
        QFile file(dir.filePath("video2.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        f.logLines.clear();
        // An empty selection returns 0 and leaves the log untouched.
        QCOMPARE(waitTask(f.notifier->deleteOrphanedDownloads({})), 0);
        QVERIFY(f.logLines.isEmpty());
        QCOMPARE(waitTask(f.notifier->deleteOrphanedDownloads({1, 2})), 1);
        QVERIFY(!f.store->find(1));
        QVERIFY(f.store->find(2));
        QVERIFY(!f.notifier->state().fileMissingIds.contains(2));
        QVERIFY(f.logLines.contains("Cleaned up 1 of 2 orphaned downloads"));
    }

    void clearingFailedRowsLeavesThoseWaitingForASlot() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::failed),
                           makeRow(3, DownloadStatus::failed)});
        f.settings.maxConcurrentDownloads = 1;
        f.create();
        // The parked row keeps the status failed until it gets a slot. Clearing by status alone
        // would therefore delete a download the user has just asked to retry.
        QVERIFY(waitTask(f.notifier->retryDownloadAccepted(2))); // parked: no slot
        QCOMPARE(f.notifier->state().waitingForSlotIds, QSet<qint64>{2});
        QCOMPARE(waitTask(f.notifier->deleteFailedDownloads()), std::optional<int>(1));
        QVERIFY(f.store->find(2));
        QVERIFY(!f.store->find(3));
        QCOMPARE(f.commands->watchCleared, QList<qint64>{3});
    }

    void bulkMoveShowsEveryFailure() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed)});
        f.create();
        const DownloadBatchOutcome outcome = waitTask(f.notifier->bulkMove({1, 7, 8}, "/elsewhere"));
        QCOMPARE(outcome.succeeded, 1);
        // Ids 7 and 8 have no row. Both messages are shown, joined by a semicolon, although row 1
        // was moved.
        QCOMPARE(f.notifier->state().errorText(), QStringLiteral("#7 not found; #8 not found"));
    }

    void heldDispatchRunsOnePassWhenTheActionEnds() {
        NotifierFixture f({makeRow(1, DownloadStatus::paused)});
        f.create();
        bool heldBack = false;
        // The action is a named variable because a coroutine lambda reads its captures from the
        // lambda object, which must outlive the suspended coroutine.
        const std::function<QCoro::Task<int>()> action = [&f, &heldBack]() -> QCoro::Task<int> {
            f.store->rows << makeRow(2, DownloadStatus::queued);
            // The row was appended straight to the list, so the store has to be told to publish it
            // before the notifier can see it.
            f.store->emitRows();
            // A full second passes with a queued row in view. Without the hold, row 2 would have
            // had time to start.
            f.advance(1s);
            heldBack = f.statusOf(2) == DownloadStatus::queued;
            co_return 7;
        };
        QCOMPARE(waitTask(f.notifier->withAutomaticDispatchHeld<int>(action)), 7);
        QVERIFY(heldBack);
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::downloading);
    }
};

KORVEL_TEST_CLASS(DownloadBulkTest);
#include "tst_download_bulk.moc"
