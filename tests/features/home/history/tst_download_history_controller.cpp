/*
 * Drives a DownloadHistoryController over an in-memory history and checks which loads and
 * refreshes it asks for and what state it then shows. The controller gets two functions from the
 * Fixture, one for pages and one for refreshing entries, and both write to one call record. Its
 * delays pass only when a test advances the manual timers, while results arrive through the event
 * loop, hence the QTRY checks. The last test covers the list model alone.
 */
#include "features/home/presentation/history/download_history_controller.h"
#include "history_entry_fixture.h"
#include "features/home/presentation/history/download_history_model.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// An in-memory history: `total` entries, the revision the test sets, and a
// record of every call.
struct FakeHistory {
    int total = 0;
    DownloadHistoryRevision revision;
    QStringList calls;
    // This flag and the next hold for one load: the load that meets one clears it, so a retry
    // succeeds without the test resetting anything.
    bool failNext = false;
    bool staleNext = false;
    DownloadStatus status = DownloadStatus::completed;

    QCoro::Task<DownloadHistoryPage> load(DownloadHistoryQuery query, bool count)
    {
        // Recorded before any failure is thrown, so failed loads count too. "load ab - 1" is a
        // search for ab from the top with a count; with no search text and a cursor after entry 60
        // it reads "load  060 0", with two spaces.
        calls << QStringLiteral("load %1 %2 %3").arg(query.searchQuery).arg(query.cursor ? query.cursor->entryKey.right(3) : "-").arg(count);
        if (std::exchange(failNext, false))
            throw std::runtime_error("disk I/O error");
        if (std::exchange(staleNext, false))
            throw StaleDownloadHistoryCursorException();
        // The last 20 characters of a key are its zero-padded number, so a cursor at entry 60
        // gives 60 and the page starts at 61.
        const int start = query.cursor ? query.cursor->entryKey.right(20).toInt() : 0;
        DownloadHistoryPage page;
        for (int n = start + 1; n <= std::min(total, start + DownloadHistoryQuery::pageSize); ++n)
            page.entries << historyEntry(n, status);
        // With 70 entries and pages of 60, the first page has more (60 < 70) and the second does
        // not (120 < 70 fails).
        page.hasMore = start + DownloadHistoryQuery::pageSize < total;
        // More to come means this page is full, so last() has an entry to name.
        if (page.hasMore)
            page.nextCursor = DownloadHistoryCursor{page.entries.last().entryKey, {}, {}, {}, {}, {}};
        // Left unset when no count is asked for, so the controller has to keep the number from an
        // earlier page.
        if (count)
            page.matchingCount = total;
        page.revision = revision;
        co_return page;
    }

    // Returns the entries it was handed, in the same order, with the status and revision the test
    // has set by now. Each entry needs a representative, which is dereferenced unchecked.
    QCoro::Task<DownloadHistoryLifecyclePatch> refresh(QList<DownloadHistoryEntry> entries)
    {
        calls << QStringLiteral("refresh %1").arg(entries.size());
        DownloadHistoryLifecyclePatch patch;
        for (DownloadHistoryEntry e : entries) {
            e.representative->status = status;
            patch.entries << e;
        }
        patch.revision = revision;
        co_return patch;
    }
};

// The order of the members matters: the timers are built from the clock, and the controller comes
// last so that it is destroyed before the history its functions reach through this.
struct Fixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    FakeHistory history;
    std::unique_ptr<DownloadHistoryController> controller = std::make_unique<DownloadHistoryController>(
        [this](DownloadHistoryQuery q, bool count) { return history.load(std::move(q), count); },
        [this](QList<DownloadHistoryEntry> e) { return history.refresh(std::move(e)); }, timers);

    const DownloadHistoryState& state() const { return controller->state(); }
    // For checks that nothing more happens, where a QTRY would pass at once without giving a stray
    // call time to show.
    void settle() { QCoreApplication::processEvents(); }
};

// On this tab a lifecycle change is patched into the shown entries, whereas the default query at
// the top is loaded again.
DownloadHistoryQuery videoQuery()
{
    DownloadHistoryQuery q;
    q.tab = QStringLiteral("video");
    return q;
}

} // namespace

class DownloadHistoryControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchTypingIsDebouncedTabsAreNot()
    {
        Fixture f;
        f.history.total = 3;
        f.controller->updateQuery(DownloadHistoryQuery(), false);
        QTRY_COMPARE(f.state().entries.size(), 3);
        DownloadHistoryQuery q;
        q.searchQuery = QStringLiteral("a");
        f.controller->updateQuery(q, true);
        // The second edit comes 100 ms into the first wait and starts it over, so "a" alone is
        // never loaded.
        f.timers->advance(std::chrono::milliseconds(100));
        q.searchQuery = QStringLiteral("ab");
        f.controller->updateQuery(q, true);
        // This is 374 ms after the first edit but 274 ms after the second; the load comes at 275
        // ms.
        f.timers->advance(std::chrono::milliseconds(274));
        QCOMPARE(f.history.calls.size(), 1);
        f.timers->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(f.history.calls.size(), 2);
        QCOMPARE(f.history.calls.last(), QStringLiteral("load ab - 1"));
        // A tab change with the same search text loads at once.
        DownloadHistoryQuery video = videoQuery();
        video.searchQuery = QStringLiteral("ab");
        f.controller->updateQuery(video, true);
        QTRY_COMPARE(f.history.calls.size(), 3);
        // The same query again while entries show does nothing.
        f.controller->updateQuery(video, true);
        f.settle();
        QCOMPARE(f.history.calls.size(), 3);
    }

    void lifecycleChangePatchesInPlaceAfterOneSecond()
    {
        Fixture f;
        f.history.total = 5;
        f.controller->updateQuery(videoQuery(), false);
        QTRY_COMPARE(f.state().entries.size(), 5);
        f.history.status = DownloadStatus::paused;
        f.history.revision.lifecycle = 1;
        f.controller->handleRevision(f.history.revision);
        // Both revisions fall into the same one-second wait, and the refresh answers with revision
        // 2 because the fake returns whatever is set when it runs.
        f.history.revision.lifecycle = 2;
        f.controller->handleRevision(f.history.revision);
        f.timers->advance(std::chrono::milliseconds(999));
        QCOMPARE(f.history.calls.size(), 1);
        f.timers->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(f.state().revision.lifecycle, 2);
        QCOMPARE(f.history.calls.last(), QStringLiteral("refresh 5"));
        QCOMPARE(f.state().entries.size(), 5);
        QCOMPARE(int(f.state().entries.first().representative->status), int(DownloadStatus::paused));
    }

    void homeViewReloadsAtTopAndHoldsWhenScrolled()
    {
        Fixture f;
        f.history.total = 5;
        f.controller->updateQuery(DownloadHistoryQuery(), false);
        QTRY_COMPARE(f.state().entries.size(), 5);
        f.history.revision.lifecycle = 1;
        f.controller->handleRevision(f.history.revision);
        f.timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(f.state().revision.lifecycle, 1);
        QCOMPARE(f.history.calls.last(), QStringLiteral("load  - 1"));

        // The first argument tells whether the list is at its top, the second whether there is a
        // selection; nullopt leaves that part as it was.
        f.controller->setInteractionContext(false, std::nullopt);
        f.history.status = DownloadStatus::failed;
        f.history.revision.lifecycle = 2;
        f.controller->handleRevision(f.history.revision);
        f.timers->advance(std::chrono::seconds(1));
        // While results are held the entries already shown are still refreshed, so their status is
        // new although the list has not been loaded again.
        QTRY_VERIFY(f.state().hasPendingResults);
        QCOMPARE(f.history.calls.last(), QStringLiteral("refresh 5"));
        QCOMPARE(int(f.state().entries.first().representative->status), int(DownloadStatus::failed));
        // With results held and all five entries loaded, loadMore must ask for nothing.
        const int calls = int(f.history.calls.size());
        QCoro::waitFor(f.controller->loadMore());
        QCOMPARE(f.history.calls.size(), calls);
        // A selection keeps results held; clearing it at the top applies them.
        f.controller->setInteractionContext(true, true);
        f.settle();
        QVERIFY(f.state().hasPendingResults);
        f.controller->setInteractionContext(std::nullopt, false);
        QTRY_VERIFY(!f.state().hasPendingResults);
        QCOMPARE(f.state().revision.lifecycle, 2);
    }

    void staleCursorAtTopReloads()
    {
        Fixture f;
        f.history.total = 70;
        f.controller->updateQuery(videoQuery(), false);
        QTRY_COMPARE(f.state().entries.size(), 60);
        // The next cursor load throws the stale exception once, and the controller answers by
        // loading from the top instead of showing an error.
        f.history.staleNext = true;
        QCoro::waitFor(f.controller->loadMore());
        QTRY_COMPARE(f.history.calls.last(), QStringLiteral("load  - 1"));
        // A call is recorded before its page is applied, so the reload has to finish before
        // loadMore is asked again.
        QTRY_VERIFY(!f.state().isInitialLoading);
        QCoro::waitFor(f.controller->loadMore());
        QTRY_COMPARE(f.state().entries.size(), 70);
        QVERIFY(!f.state().hasMore);
        QCOMPARE(f.state().matchingCount, 70);
    }

    void failuresShowAndRetry()
    {
        Fixture f;
        f.history.total = 70;
        f.history.failNext = true;
        f.controller->updateQuery(videoQuery(), false);
        QTRY_VERIFY(f.state().error);
        // The same query does not reload while the error shows.
        f.controller->updateQuery(videoQuery(), true);
        f.settle();
        QCOMPARE(f.history.calls.size(), 1);
        QCoro::waitFor(f.controller->refresh());
        QTRY_COMPARE(f.state().entries.size(), 60);
        QVERIFY(!f.state().error);
        // A failed further page has an error field of its own and leaves the 60 loaded entries in
        // place.
        f.history.failNext = true;
        QCoro::waitFor(f.controller->loadMore());
        QTRY_VERIFY(f.state().loadMoreError);
        QCOMPARE(f.state().entries.size(), 60);
    }

    void deletionReloadsAsManyAsWereLoaded()
    {
        Fixture f;
        f.history.total = 200;
        f.controller->updateQuery(videoQuery(), false);
        QTRY_COMPARE(f.state().entries.size(), 60);
        QCoro::waitFor(f.controller->loadMore());
        QCoro::waitFor(f.controller->loadMore());
        QTRY_COMPARE(f.state().entries.size(), 180);
        // 190 entries still cover the 180 loaded, so the reload takes three pages, with cursors
        // after 60 and 120, and only the first asks for a count.
        f.history.total = 190;
        f.history.calls.clear();
        QCoro::waitFor(f.controller->refreshAfterDeletion());
        QCOMPARE(f.state().entries.size(), 180);
        QCOMPARE(f.state().matchingCount, 190);
        QCOMPARE(f.history.calls, (QStringList{"load  - 1", "load  060 0", "load  120 0"}));
    }

    void modelDiffsByEntryKey()
    {
        DownloadHistoryModel model;
        model.setEntries({historyEntry(1), historyEntry(2), historyEntry(3)});
        // The spies are attached after the first list is set, so its insertions are not counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // From 1, 2, 3 to 3, 1, 4: row 2 is removed, 3 moves ahead of 1, 4 is inserted and 1
        // changes its status, which makes one signal of each kind.
        model.setEntries({historyEntry(3), historyEntry(1, DownloadStatus::paused), historyEntry(4)});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(changed.count(), 1);
        QStringList keys;
        for (int row = 0; row < model.rowCount(); ++row)
            keys << model.data(model.index(row), DownloadHistoryModel::EntryKeyRole).toString().right(1);
        QCOMPARE(keys, (QStringList{"3", "1", "4"}));
        QCOMPARE(model.data(model.index(1), DownloadHistoryModel::StatusRole).toString(), QStringLiteral("paused"));
        // An unchanged list touches nothing.
        model.setEntries(model.entries());
        QCOMPARE(changed.count(), 1);
        // The model must get there by row changes alone, since a reset makes a view rebuild its
        // rows.
        QCOMPARE(model.resetCount(), 0);
    }
};

KORVEL_TEST_CLASS(DownloadHistoryControllerTest);
#include "tst_download_history_controller.moc"
