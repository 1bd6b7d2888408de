/*
 * Takes downloads away through DownloadRemovals and checks what goes with them and what stays.
 * RemovalsRig binds the queue parts straight over the fake store, leaves a retry, a parked replay
 * and a start request behind for a row, and hands out the recovery's token; the test then removes
 * the row and asks whether all of it went. A refusal comes back twice, as a false result and as a
 * text shown through the published list.
 */
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The container's removals with the queue and the retries' record they
// clear, over the fake table, and no downloads notifier at all.
struct RemovalsRig {
    NotifierFixture f;
    // Declared after f and so destroyed before it, as the parts work with f's settings and write
    // to its log.
    QueueParts parts;
    int retriesFired = 0;
    QList<UserText> shown;

    explicit RemovalsRig(QList<DownloadEntity> rows) : f(std::move(rows)) {
        DownloadsNotifierDeps deps;
        QueueSources sources;
        deps.store = f.store;
        sources.launcher = f.launcher;
        deps.commands = f.commands;
        deps.effects = f.effects;
        sources.slotAdmission = std::make_shared<DownloadSlotAdmissionService>(f.store, [](qint64) { return false; });
        sources.random = f.random;
        deps.timers = f.timers;
        deps.gate = f.gate;
        // Captures the rig itself, as the connection below does, so a rig has to stay where it was
        // built.
        deps.log = [this](LogLevel, const QString& line) { f.logLines << line; };
        parts = bindQueueParts(deps, f.settings, sources,
                               std::make_shared<DownloadDispatchGuard>([] { return false; },
                                                                       []() -> QCoro::Task<bool> { co_return true; }));
        // With no notifier to read the table, the rig publishes the starting rows itself. It does
        // not publish later changes of the store.
        parts.list->publish(DownloadRecords(f.store->rows));
        QObject::connect(parts.list.get(), &PublishedDownloadList::errorShown, parts.list.get(),
                         [this](const UserText& text) { shown << text; });
    }
    // Stops the parts while f is still whole, since the members are destroyed only after this
    // body.
    ~RemovalsRig() { parts.stop(); }

    // What a failed row waiting for its recovery holds: an automatic retry
    // on its timer, a recovery under way with a replay parked for a slot, and
    // the user's request to start it as soon as a slot frees.
    PendingRecoveries::Token leaveRecoveryBehind(qint64 id) {
        parts.recoveries->retryTimers().scheduleRetry(0, id, [this](qint64) { ++retriesFired; });
        parts.runner->park(id, f.statusOf(id), []() -> QCoro::Task<bool> { co_return true; });
        parts.runner->startWhenSlotFree(id);
        // Stands for the recovery as it is now. A removal has to make this token outdated, which
        // isCurrent then tells.
        return parts.recoveries->tokenFor(id);
    }
    // Moves the time first, so a retry left on its timer would fire and be counted. Asking for a
    // pending retry alone would not do, as one that has fired is no longer pending either. Since
    // the clock moves, a check that a retry is still waiting cannot follow on the same rig.
    bool recoveryCleared(qint64 id, const PendingRecoveries::Token& token) {
        f.advance(10min);
        return retriesFired == 0 && !parts.recoveries->retryTimers().hasPendingRetry(id) &&
               !parts.recoveries->isCurrent(id, token) && !parts.runner->isParked(id);
    }
};

// Gives the removal a thumbnail to clean up, so the effect's event tells a deleted row from a kept
// one.
DownloadEntity withThumbnail(DownloadEntity row) {
    row.localThumbnailPath = QStringLiteral("/thumbs/%1.jpg").arg(row.id);
    return row;
}

} // namespace

class DownloadRemovalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aRemovalClearsWhatTheRowLeftBehind_data() {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<bool>("rowDeleted");
        QTest::newRow("cancel") << QStringLiteral("cancel") << false;
        QTest::newRow("remove") << QStringLiteral("remove") << true;
        QTest::newRow("purge") << QStringLiteral("purge") << true;
    }
    void aRemovalClearsWhatTheRowLeftBehind() {
        QFETCH(QString, removal);
        QFETCH(bool, rowDeleted);
        RemovalsRig rig({withThumbnail(makeRow(1, DownloadStatus::queued))});
        const auto token = rig.leaveRecoveryBehind(1);
        DownloadRemovals& removals = *rig.parts.removals;
        // Remove and purge are the same call; purge sets its second argument to true.
        const bool done = removal == QStringLiteral("cancel") ? waitTask(removals.cancel(1))
                                                   : waitTask(removals.remove(1, removal == QStringLiteral("purge")));
        QVERIFY(done);
        QVERIFY(rig.recoveryCleared(1, token));
        if (rowDeleted) {
            QVERIFY(!rig.f.store->find(1));
            QCOMPARE(rig.f.effects->events, QStringList{QStringLiteral("thumbnail gone 1")});
            QCOMPARE(rig.f.commands->watchCleared, QList<qint64>{1});
        } else {
            // The cancelled row stays in the table, so its thumbnail has to stay with it.
            QVERIFY(rig.f.statusOf(1) == DownloadStatus::cancelled);
            QVERIFY(rig.f.effects->events.isEmpty());
            // The start request went with the cancel: the queue holds nothing of the row.
            QVERIFY(!rig.parts.runner->holdsRows());
        }
    }

    void aRefusedRemovalSaysWhyThroughTheList_data() {
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("fileStays");
        QTest::addColumn<QString>("key");
        QTest::newRow("row still downloading") << true << false << QString();
        QTest::newRow("row gone, file kept") << false << true << QStringLiteral("downloads.fileNotDeleted");
    }
    void aRefusedRemovalSaysWhyThroughTheList() {
        QFETCH(bool, downloading);
        QFETCH(bool, fileStays);
        QFETCH(QString, key);
        RemovalsRig rig({withThumbnail(makeRow(1, downloading ? DownloadStatus::downloading : DownloadStatus::completed))});
        if (fileStays)
            rig.f.commands->fileStays.insert(1);
        QVERIFY(!waitTask(rig.parts.removals->remove(1, true)));
        QCOMPARE(rig.shown.size(), 1);
        const UserText text = rig.shown.first();
        // A refusal may carry plain text without a key, as for the row still downloading. So the
        // key is compared exactly, while the text only has to be there.
        QCOMPARE(text.key, key);
        QVERIFY(!text.text.isEmpty());
        // A removal that reports failure leaves the thumbnail and the watch record alone, also
        // when it was just the file that could not be deleted.
        QVERIFY(rig.f.effects->events.isEmpty());
        QVERIFY(rig.f.commands->watchCleared.isEmpty());
    }

    // Row 1 is completed and id 2 is not in the table. In both cases there is nothing left to
    // stop, so the cancel returns true and shows nothing.
    void aCancelOfARowAlreadyFinishedOrGoneIsNoFailure() {
        RemovalsRig rig({makeRow(1, DownloadStatus::completed)});
        QVERIFY(waitTask(rig.parts.removals->cancel(1)));
        QVERIFY(waitTask(rig.parts.removals->cancel(2)));
        QVERIFY(rig.shown.isEmpty());
    }

    // An orphaned history entry keeps its retries when the store keeps the
    // entry: it is no completed row any more.
    void anOrphanedEntryClearsItsRetriesOnlyOnceItWent() {
        RemovalsRig rig({makeRow(1, DownloadStatus::failed), makeRow(2, DownloadStatus::completed)});
        const auto kept = rig.leaveRecoveryBehind(1);
        QVERIFY(!waitTask(rig.parts.removals->removeOrphaned(1)));
        // recoveryCleared is not used here, because it would move the clock and fire the very
        // retry that has to stay.
        QVERIFY(rig.parts.recoveries->isCurrent(1, kept));
        QVERIFY(rig.parts.recoveries->retryTimers().hasPendingRetry(1));

        // A second rig with its own table and timers, for the case where the completed row does go
        // and takes its recovery along.
        RemovalsRig gone({makeRow(2, DownloadStatus::completed)});
        const auto token = gone.leaveRecoveryBehind(2);
        QVERIFY(waitTask(gone.parts.removals->removeOrphaned(2)));
        QVERIFY(gone.recoveryCleared(2, token));
    }
};

KORVEL_TEST_CLASS(DownloadRemovalsTest);
#include "tst_download_removals.moc"
