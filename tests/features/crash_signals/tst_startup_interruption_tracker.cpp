/*
 * Checks two parts that meet in the download status rows: a tracker that is shown one list of rows
 * after another and calls back about failures, completions and new downloads, and a watch that
 * turns a download list into such rows and signals when they change. The tracker tests move a
 * manual clock through Tracked::at(). The watch tests edit the list behind the watch, refresh it,
 * and mostly compare its rows with those of a watch built afresh over the same list. Where a long
 * list is read on a worker, the test holds the shared thread pool and so decides when that read
 * can begin.
 */
#include "features/crash_signals/domain/download_status_rows.h"
#include "features/crash_signals/domain/startup_interruption_tracker.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "support/listed_in_place.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <algorithm>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The start of the session for the tracker. Seconds given to at() and listed() count from here.
const Instant kStart = Instant(std::chrono::seconds(1'765'000'000));

// beforeStart puts the row's time an hour before the start or a second after it. Rows from after
// the start are the ones the tracker reports as fresh.
DownloadStatusRow row(qint64 id, DownloadStatus status, bool beforeStart = true)
{
    return {id, status, beforeStart ? kStart - std::chrono::hours(1) : kStart + std::chrono::seconds(1), std::nullopt};
}

// The callbacks capture this, so a Tracked must stay where it was made; a copy would go on
// reporting into the first object. The clock is declared before the tracker because members are
// initialised in that order and the tracker takes the clock.
struct Tracked {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    // One inner list per call, so a single call with two ids can be told from two calls with one
    // id.
    QList<QList<qint64>> failed;
    int completed = 0;
    int fresh = 0;
    StartupInterruptionTracker tracker{kStart, clock,
                                       {[this](const QList<qint64>& ids) { failed.append(ids); },
                                        [this] { ++completed; }, [this] { ++fresh; }}};

    // The clock moves first, so the tracker judges the rows by the second they are meant to be
    // seen at.
    void at(int second, const QList<DownloadStatusRow>& rows)
    {
        clock->set(kStart + std::chrono::seconds(second));
        tracker.observe(rows);
    }
};

// An empty error leaves errorMessage unset instead of storing an empty text. The second sets
// updatedAt alone, which the watch uses as the time a failed row settled.
DownloadEntity listed(qint64 id, DownloadStatus status, int second = 0, const QString& error = {})
{
    DownloadEntity download;
    download.id = id;
    download.status = status;
    download.createdAt = kStart;
    download.updatedAt = kStart + std::chrono::seconds(second);
    if (!error.isEmpty())
        download.errorMessage = error;
    return download;
}

// `next` one revision on from `before`: it names the downloads whose record
// is not one of `before`.
ListedDownloads revisionAfter(const DownloadRecords& before, const DownloadRecords& next)
{
    QSet<qint64> changed;
    for (const DownloadRecord& record : next.records()) {
        // Records are shared pointers, so this compares identity and not content: a rebuilt record
        // with the same fields counts as changed, while a record that just moved does not. Ids
        // that are gone from next are not named at all.
        if (!before.records().contains(record))
            changed.insert(record->id);
    }
    // Revision 8 follows the 7 that watchReadsARevisionAsAWholeRead() starts from. The set of
    // changes describes that one step, so the two numbers have to stay consecutive.
    return ListedDownloads(next, 8, changed);
}

// Takes the list by value, so the caller's list, often the shared listedBefore, keeps its old
// record.
DownloadRecords with(DownloadRecords downloads, qsizetype at, const DownloadEntity& download)
{
    downloads.replace(at, download);
    return downloads;
}

// Passes on the same shared records instead of copies. The order {0, 2, 1, 3, 4} thus gives
// revisionAfter() an empty set of changes, and the watch has to notice the move by itself.
DownloadRecords reordered(const DownloadRecords& downloads, const QList<qsizetype>& order)
{
    DownloadRecords moved;
    for (const qsizetype at : order)
        moved.append(downloads.record(at));
    return moved;
}

// The download at position i has id i + 1, so position 2 is id 3. It stands below kStart because
// listed() reads kStart while this constant is being built, and globals of one file are
// initialised from top to bottom.
const DownloadRecords listedBefore{listed(1, DownloadStatus::completed), listed(2, DownloadStatus::failed, 0, u"boom"_s),
                                   listed(3, DownloadStatus::downloading), listed(4, DownloadStatus::queued),
                                   listed(5, DownloadStatus::failed, 0, u"HTTP Error 403"_s)};

// Holds the shared worker pool's only thread until it goes, so that work
// handed to a worker waits for the test, however fast the machine runs it.
class HeldWorkers {
public:
    // The thread count is saved before it is changed. Work already in the pool is finished first,
    // so the single thread left is free to take the blocking task, and whatever is started later
    // queues up behind it.
    HeldWorkers()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_released.wait(); });
    }
    // The latch has to open before the wait, or waitForDone() would wait for a task that cannot
    // end. That wait also makes sure the task is done with m_released before the member is
    // destroyed. Tests may have released already, so opening twice must do no harm.
    ~HeldWorkers()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    // The blocking task points at this object, and a copy would restore the pool's thread count a
    // second time.
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;
    void release() { m_released.open(); }

private:
    int m_threads;
    TestLatch m_released;
};

} // namespace

// Needed for the column that carries whole download lists in the revision test; it stands at
// global scope as the macro requires.
Q_DECLARE_METATYPE(korvel::DownloadRecords)

class StartupInterruptionTrackerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void busyDownloadFailingInTheWindow_data()
    {
        QTest::addColumn<int>("failsAt");
        QTest::addColumn<bool>("counted");
        // The window in which a failure counts ends somewhere between these two times; the test
        // does not pin down the exact second.
        QTest::newRow("fails at 200 s") << 200 << true;
        QTest::newRow("fails at 320 s") << 320 << false;
    }

    // The download is busy when seen at 20 s in both cases, so the time of the failure alone
    // decides. At 200 s there is one call with id 1, at 320 s there is none.
    void busyDownloadFailingInTheWindow()
    {
        QFETCH(int, failsAt);
        QFETCH(bool, counted);
        Tracked t;
        t.at(20, {row(1, DownloadStatus::downloading)});
        t.at(failsAt, {row(1, DownloadStatus::failed)});
        QCOMPARE(t.failed.size(), counted ? 1 : 0);
        if (counted)
            QCOMPARE(t.failed[0], QList<qint64>{1});
    }

    // Seen busy for the first time at 400 s, it is not taken as left over from the start, and its
    // failure ten seconds later goes unreported.
    void firstSeenAfterTheWindowIsNeverRecovering()
    {
        Tracked t;
        t.at(400, {row(1, DownloadStatus::downloading)});
        t.at(410, {row(1, DownloadStatus::failed)});
        QVERIFY(t.failed.isEmpty());
    }

    void twoFailuresInOneObservationComeTogether()
    {
        Tracked t;
        t.at(5, {row(2, DownloadStatus::merging), row(1, DownloadStatus::downloading), row(3, DownloadStatus::queued)});
        t.at(60, {row(2, DownloadStatus::failed), row(1, DownloadStatus::failed), row(3, DownloadStatus::failed)});
        // One call with both ids, in the order of the rows and not sorted. Download 3 failed too
        // but was queued when first seen, not busy, so it is left out.
        QCOMPARE(t.failed, (QList<QList<qint64>>{{2, 1}}));
    }

    void completionsAndTheFirstNewDownload()
    {
        Tracked t;
        // Download 2 is complete when first seen, which is no completion to report. Downloads 3
        // and 4 are both new, yet they give a single fresh call.
        t.at(1, {row(1, DownloadStatus::queued), row(2, DownloadStatus::completed), row(3, DownloadStatus::queued, false),
                 row(4, DownloadStatus::queued, false)});
        QCOMPARE(t.completed, 0);
        QCOMPARE(t.fresh, 1);
        // Download 1 goes from queued to completed and is counted. Download 5 is new as well, but
        // the first new download has been reported and fresh stays at 1.
        t.at(2, {row(1, DownloadStatus::completed), row(2, DownloadStatus::completed), row(3, DownloadStatus::queued, false),
                 row(4, DownloadStatus::queued, false), row(5, DownloadStatus::queued, false)});
        QCOMPARE(t.completed, 1);
        QCOMPARE(t.fresh, 1);
    }

    // Rows observed again as they were tell nothing new; rows that change in
    // place tell it once.
    void rowsObservedAgainTellNothingNew()
    {
        Tracked t;
        QList<DownloadStatusRow> rows{row(1, DownloadStatus::downloading), row(2, DownloadStatus::downloading),
                                      row(3, DownloadStatus::queued, false)};
        t.at(1, rows);
        t.at(2, rows);
        QCOMPARE(t.fresh, 1);
        // Both changes are seen at second 3 and reported there; the same rows at second 4 must add
        // nothing to either count.
        rows[0].status = DownloadStatus::completed;
        rows[1].status = DownloadStatus::failed;
        t.at(3, rows);
        t.at(4, rows);
        QCOMPARE(t.completed, 1);
        QCOMPARE(t.failed, (QList<QList<qint64>>{{2}}));
        QCOMPARE(t.fresh, 1);
    }

    // A long history's first list is booked whole: its downloads are known
    // afterwards whatever order it came in, and those seen later still are.
    void aLongFirstListIsKnownAfterwards_data()
    {
        QTest::addColumn<bool>("newestFirst");
        QTest::newRow("newest first") << true;
        QTest::newRow("oldest first") << false;
    }
    void aLongFirstListIsKnownAfterwards()
    {
        QFETCH(bool, newestFirst);
        // Of the 300 downloads, 150 is busy, 200 is queued and the rest are complete, so a few
        // changes can be followed in a list that is otherwise settled.
        QList<DownloadStatusRow> rows;
        for (qint64 id = 1; id <= 300; ++id)
            rows.append(row(id, id == 150 ? DownloadStatus::downloading : id == 200 ? DownloadStatus::queued
                                                                                 : DownloadStatus::completed));
        if (newestFirst)
            std::reverse(rows.begin(), rows.end());
        // Looks up by id because the position depends on the order under test. The id must be in
        // the list, since the result of the search is dereferenced directly.
        const auto at = [&](qint64 id) -> DownloadStatusRow& {
            return *std::find_if(rows.begin(), rows.end(), [id](const DownloadStatusRow& r) { return r.id == id; });
        };
        Tracked t;
        t.at(1, rows);
        QCOMPARE(t.fresh, 0);
        // Download 150 was busy and fails, giving one failure; 200 completes, giving one
        // completion. Download 7 goes back from completed to queued, which by itself reports
        // nothing, and 301 is the first new one.
        at(150).status = DownloadStatus::failed;
        at(200).status = DownloadStatus::completed;
        at(7).status = DownloadStatus::queued;
        rows.append(row(301, DownloadStatus::queued, false));
        t.at(2, rows);
        QCOMPARE(t.failed, (QList<QList<qint64>>{{150}}));
        QCOMPARE(t.completed, 1);
        QCOMPARE(t.fresh, 1);
        // A download that was queued again counts when it completes a second time, and so does one
        // first seen in the second list: 1 + 2 = 3.
        at(7).status = DownloadStatus::completed;
        at(301).status = DownloadStatus::completed;
        t.at(3, rows);
        QCOMPARE(t.completed, 3);
        QCOMPARE(t.fresh, 1);
    }

    void watchWithoutAListFailsWhereItIsBuilt()
    {
        // The lambda does nothing but construct the watch, so the complaint about the null list
        // has to come from the constructor and not from a later refresh.
        const QString message = missingPortMessage([] { DownloadStatusWatch watch(nullptr); });
        QVERIFY2(namesMissingPort(message, u"list of downloads"_s), qPrintable(message));
    }

    // Progress ticks change nothing the observers read: only a change of
    // status reaches them.
    void watchSignalsStatusChangesOnly()
    {
        QList<DownloadEntity> downloads(3);
        for (int i = 0; i < 3; ++i) {
            downloads[i].id = i + 1;
            downloads[i].status = DownloadStatus::downloading;
        }
        // The watch reads the local list itself, so the edits below reach it at the next
        // refresh(). The list is declared first and therefore outlives the watch.
        DownloadStatusWatch watch(listedInPlace(downloads));
        QSignalSpy changes(&watch, &DownloadStatusWatch::changed);
        // Fifty ticks spread over the three downloads. Both the byte count and updatedAt move, and
        // neither may signal while the status stays downloading.
        for (int tick = 0; tick < 50; ++tick) {
            downloads[tick % 3].downloadedBytes = tick * 1000;
            downloads[tick % 3].updatedAt = kStart + std::chrono::seconds(tick);
            watch.refresh();
        }
        QCOMPARE(changes.count(), 0);
        downloads[1].status = DownloadStatus::failed;
        watch.refresh();
        // The second refresh finds the rows as the first left them, so the count stays at 1.
        watch.refresh();
        QCOMPARE(changes.count(), 1);
        // A failed row takes its settling time from updatedAt. The last tick to touch this
        // download was 49, since 49 % 3 is 1, so the value is kStart plus 49 seconds.
        QCOMPARE(std::optional<Instant>(watch.rows()[1].settledAt),
                 std::optional<Instant>(downloads[1].updatedAt));
        // A shorter list differs in its rows too, so a removal signals like a change of status.
        downloads.removeLast();
        watch.refresh();
        QCOMPARE(changes.count(), 2);
    }

    // A refresh asked for soon runs after the tasks of normal priority
    // posted after the ask, and follows the list as it stands then.
    void aSoonRefreshRunsBehindTasksPostedAfterIt()
    {
        QList<DownloadEntity> downloads(1);
        downloads[0].id = 1;
        downloads[0].status = DownloadStatus::downloading;
        DownloadStatusWatch watch(listedInPlace(downloads));
        QSignalSpy changes(&watch, &DownloadStatusWatch::changed);
        downloads[0].status = DownloadStatus::failed;
        // Asking twice before the event loop runs must lead to a single signal.
        watch.refreshSoon();
        watch.refreshSoon();
        QList<int> seen;
        // Posted after both asks, this notes how many signals there were when it ran. The 0
        // checked below shows that it overtook the refresh; the check straight after it shows that
        // nothing ran inside the calls themselves.
        QMetaObject::invokeMethod(
            &watch, [&] { seen << int(changes.count()); }, Qt::QueuedConnection);
        QCOMPARE(changes.count(), 0);
        QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(seen, QList<int>{0});
        QVERIFY(watch.rows()[0].status == DownloadStatus::failed);
    }

    // A watch that followed a change has the rows a watch made afresh over
    // the changed list has, and signals exactly when they differ from the
    // rows before; records it read before are shared with the new list.
    void watchFollowsChangesAsAFreshReadSeesThem_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("announced");
        QTest::newRow("same list") << u"same"_s << false;
        QTest::newRow("progress tick") << u"progress"_s << false;
        QTest::newRow("status") << u"status"_s << true;
        QTest::newRow("two rows swap") << u"swap"_s << true;
        QTest::newRow("another row in a place") << u"replace"_s << true;
        QTest::newRow("row removed") << u"remove"_s << true;
        QTest::newRow("row added") << u"add"_s << true;
    }

    void watchFollowsChangesAsAFreshReadSeesThem()
    {
        QFETCH(QString, change);
        QFETCH(bool, announced);
        QList<DownloadEntity> rows(4);
        // Ids 1 to 4 alternate between downloading and completed, so neighbours differ in status
        // and a swap changes more than the ids.
        for (int i = 0; i < 4; ++i) {
            rows[i].id = i + 1;
            rows[i].status = i % 2 ? DownloadStatus::completed : DownloadStatus::downloading;
            rows[i].updatedAt = kStart;
        }
        DownloadRecords downloads(rows);
        DownloadStatusWatch watch(listedInPlace(downloads));
        QSignalSpy changes(&watch, &DownloadStatusWatch::changed);
        // A copy of id 3, which is downloading. The cases below change this copy and put it back
        // as a new record, leaving the other records shared with the list the watch has read.
        DownloadEntity edited = downloads[2];
        if (change == u"progress") {
            edited.downloadedBytes = 1000;
            downloads.replace(2, edited);
        } else if (change == u"status") {
            edited.status = DownloadStatus::failed;
            downloads.replace(2, edited);
        } else if (change == u"swap") {
            // The first record is kept before its place is overwritten. No record is rebuilt here:
            // the same pointers just stand in other places.
            const DownloadRecord first = downloads.record(0);
            downloads.replace(0, downloads.record(1));
            downloads.replace(1, first);
        } else if (change == u"replace") {
            // The new row has the status of the one it replaces and the list stays as long, so the
            // id is what tells them apart.
            edited.id = 9;
            downloads.replace(2, edited);
        } else if (change == u"remove") {
            downloads.remove(1);
        } else if (change == u"add") {
            edited.id = 9;
            downloads.append(std::make_shared<const DownloadEntity>(edited));
        }
        watch.refresh();
        QCOMPARE(changes.count(), announced ? 1 : 0);
        QCOMPARE(watch.rows(), DownloadStatusWatch(listedInPlace(downloads)).rows());
        // A second refresh over the unchanged list must stay silent, whether or not the first one
        // signalled.
        watch.refresh();
        QCOMPARE(changes.count(), announced ? 1 : 0);
    }

    // A long first list is read on a worker: its rows come with one signal
    // and equal those a read on the spot gives, and a refresh asked during
    // that read follows the list as it stands once the read is over.
    void watchReadsALongFirstListOnAWorker()
    {
        // Five more than the length from which the watch reads aside, so refresh() hands this list
        // to a worker.
        QList<DownloadEntity> rows(DownloadStatusWatch::readAsideFrom + 5);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            rows[i].id = i + 1;
            rows[i].status = i % 3 == 0 ? DownloadStatus::failed : DownloadStatus::completed;
            rows[i].updatedAt = kStart;
        }
        DownloadRecords downloads;
        // Built over a list that is still empty, so the long one arrives through refresh() and not
        // through the constructor, which reads at once whatever the length, as the comparison
        // further down relies on.
        DownloadStatusWatch watch(listedInPlace(downloads));
        QSignalSpy changes(&watch, &DownloadStatusWatch::changed);
        downloads = DownloadRecords(rows);
        {
            HeldWorkers held;
            watch.refresh();
            // With the only worker blocked, a refresh that read the list on the spot would show
            // rows here.
            QVERIFY(watch.rows().isEmpty());
            QCOMPARE(changes.count(), 0);
            held.release();
            // The signal is delivered through the event loop, hence the wait. The inner scope then
            // gives the pool its threads back before the second half begins.
            QTRY_COMPARE(changes.count(), 1);
        }
        QCOMPARE(watch.rows(), DownloadStatusWatch(listedInPlace(downloads)).rows());

        DownloadRecords later;
        DownloadStatusWatch second(listedInPlace(later));
        QSignalSpy secondChanges(&second, &DownloadStatusWatch::changed);
        later = downloads;
        // Declared after the watch, so on leaving the test the pool is let go and drained while
        // the watch still exists.
        HeldWorkers held;
        second.refresh();
        // Id 2 was completed and becomes downloading while the first read is still held back, so
        // the list has changed by the time that read is over.
        DownloadEntity edited = downloads[1];
        edited.status = DownloadStatus::downloading;
        later.replace(1, edited);
        second.refresh();
        QCOMPARE(secondChanges.count(), 0);
        held.release();
        // One signal comes from the rows read on the worker and one from catching up with the
        // edit. The refresh asked for in between is put off, not dropped.
        QTRY_COMPARE(secondChanges.count(), 2);
        QCOMPARE(second.rows(), DownloadStatusWatch(listedInPlace(later)).rows());
        QVERIFY(second.rows().at(1).status == DownloadStatus::downloading);
    }

    // A list one revision on, read only where it names a change, gives the
    // rows and the signal a whole read of it gives.
    void watchReadsARevisionAsAWholeRead_data()
    {
        QTest::addColumn<DownloadRecords>("next");
        QTest::addColumn<bool>("announced");
        // The new record has the same content as the old one, so the revision names id 3 as
        // changed although none of its rows differ.
        QTest::newRow("progress tick") << with(listedBefore, 2, listed(3, DownloadStatus::downloading)) << false;
        QTest::newRow("status") << with(listedBefore, 3, listed(4, DownloadStatus::downloading)) << true;
        QTest::newRow("a row completes") << with(listedBefore, 2, listed(3, DownloadStatus::completed, 9)) << true;
        QTest::newRow("error text of a failed row")
            << with(listedBefore, 1, listed(2, DownloadStatus::failed, 0, u"HTTP Error 429"_s)) << false;
        // The status is still failed, but updatedAt is nine seconds later, which moves the
        // settling time in the row. The case above changes the error text alone, which is not part
        // of a row.
        QTest::newRow("failed row failed again later")
            << with(listedBefore, 1, listed(2, DownloadStatus::failed, 9, u"boom"_s)) << true;
        DownloadRecords added = listedBefore;
        // Inserting at the front shifts every kept row by one place, so rows cannot be matched by
        // their old position.
        added.insert(0, std::make_shared<const DownloadEntity>(listed(6, DownloadStatus::failed, 9, u"boom"_s)));
        QTest::newRow("new failed row first") << added << true;
        DownloadRecords appended = listedBefore;
        appended.append(std::make_shared<const DownloadEntity>(listed(6, DownloadStatus::failed, 9, u"boom"_s)));
        QTest::newRow("new failed row last") << appended << true;
        DownloadRecords removed = listedBefore;
        removed.remove(1);
        QTest::newRow("row removed") << removed << true;
        DownloadRecords removedLast = listedBefore;
        removedLast.remove(4);
        QTest::newRow("last row removed") << removedLast << true;
        DownloadRecords traded = listedBefore;
        traded.remove(1);
        // After the removal the ids are 1, 3, 4, 5, and the insertion makes them 1, 3, 4, 7, 5.
        // The length is five as before, so comparing lengths would miss the change.
        traded.insert(3, std::make_shared<const DownloadEntity>(listed(7, DownloadStatus::pending)));
        QTest::newRow("one row leaves, another comes") << traded << true;
        // The ids become 4, 1, 2, 3, 5 with 4 now failed: a named change and a move at once, the
        // kept rows sliding down behind it.
        QTest::newRow("a changed row moves first")
            << with(reordered(listedBefore, {3, 0, 1, 2, 4}), 0, listed(4, DownloadStatus::failed, 9)) << true;
        // No record is new, so the revision names no change at all, and the different order must
        // still be announced.
        QTest::newRow("kept rows trade places") << reordered(listedBefore, {0, 2, 1, 3, 4}) << true;
        // Here too the set of changes is empty, since it is drawn from the new list, yet the rows
        // have to go.
        QTest::newRow("every row leaves") << DownloadRecords() << true;
    }

    void watchReadsARevisionAsAWholeRead()
    {
        QFETCH(DownloadRecords, next);
        QFETCH(bool, announced);
        // The watch starts from revision 7 with nothing named as changed, so the next list is
        // exactly one step on.
        ListedDownloads current(listedBefore, 7, {});
        DownloadStatusWatch watch(listedInPlace(current));
        QSignalSpy changes(&watch, &DownloadStatusWatch::changed);
        current = revisionAfter(listedBefore, next);
        watch.refresh();
        // The fresh watch gets the plain records without a revision, so its rows come from a whole
        // read and serve as the measure.
        QCOMPARE(watch.rows(), DownloadStatusWatch(listedInPlace(next)).rows());
        QCOMPARE(changes.count(), announced ? 1 : 0);

        // The same step once more without revision numbers. Comparing the two signal counts shows
        // that the shorter way of reading neither misses a signal nor adds one.
        DownloadRecords whole = listedBefore;
        DownloadStatusWatch wholeWatch(listedInPlace(whole));
        QSignalSpy wholeChanges(&wholeWatch, &DownloadStatusWatch::changed);
        whole = next;
        wholeWatch.refresh();
        QCOMPARE(wholeChanges.count(), changes.count());
    }
};

KORVEL_TEST_CLASS(StartupInterruptionTrackerTest);
#include "tst_startup_interruption_tracker.moc"
