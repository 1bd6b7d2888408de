/*
 * Checks which repairs a download's change to failed asks for, and when. A status set in the
 * fixture's store passes through a DownloadsNotifier to HomeFailedDownloadRepairs, which calls the
 * RecordedRepairs fake; settle() lets the postponed part run, so checks before and after it tell
 * immediate repairs from delayed ones. A table test works on plain lists instead, comparing the
 * repairs found from the changed rows with those found from the full lists. The notifier belongs
 * to its fixture, and the repairs object is declared after it so that it is destroyed first.
 */
#include "../../downloads/presentation/notifier_fixture.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/domain/failed_download_repair.h"
#include "features/home/presentation/failed_download_repair_actions.h"
#include "features/home/presentation/home_failed_download_repairs.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString kYouTube = QStringLiteral("https://www.youtube.com/watch?v=abc");

// A row carries its error as text, so the code has to be put into the message in its stored form
// for the repairs to tell one failure from another.
QString stored(DownloadErrorCode code) {
    return DownloadErrorCodeX::toStoredMessage(code, QStringLiteral("it broke"));
}

DownloadEntity failedOnYouTube(qint64 id, DownloadErrorCode code) {
    DownloadEntity row = makeRow(id, DownloadStatus::failed, kYouTube);
    row.errorMessage = stored(code);
    return row;
}

// The list is taken by value, so the caller's copy keeps its old row. `at` is a position and not
// an id: in the table below, position 2 holds download 3.
DownloadRecords replacingRecord(DownloadRecords rows, qsizetype at, DownloadEntity row) {
    rows.replace(at, std::move(row));
    return rows;
}

// Notes each repair asked for; no download was retried after a sign-in.
class RecordedRepairs final : public FailedDownloadRepairActions {
public:
    // One list for all repairs, so their order can be checked as well as their number.
    QStringList calls;

    void checkBlockedExtractor() override { calls << QStringLiteral("blocked"); }
    void updateExtractor() override { calls << QStringLiteral("outdated"); }
    void signIn(const QString& url, qint64 id, bool) override {
        calls << QStringLiteral("sign in %1 %2").arg(id).arg(url);
    }
    // Answering false keeps each failure on the path of a first attempt.
    bool retriedAfterSignIn(qint64) const override { return false; }
    void repairJsRuntime() override { calls << QStringLiteral("deno"); }
    void showHint(DownloadErrorCode kind, bool error) override {
        calls << QStringLiteral("hint %1 %2").arg(toString(kind), error ? "error" : "info");
    }
};

// The last two arguments stay empty for both sides of a comparison, so a difference can come from
// the lists alone.
QList<FailedDownloadRepair> repairsBetween(const DownloadRecords& previous, const DownloadRecords& next) {
    return failedDownloadRepairs(previous, next, {}, {});
}

} // namespace

// QTest needs the metatype to carry these lists in addColumn and QFETCH. The macro has to stand at
// global scope, before the first use as a column.
Q_DECLARE_METATYPE(korvel::DownloadRecords)

class HomeFailedDownloadRepairsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first state seen repairs nothing, even for rows failed already; a
    // blocked extractor is checked at once and says nothing; the other
    // repairs wait for the change to finish; a row failing again asks for
    // nothing more.
    void repairsFreshFailuresAfterTheChange() {
        NotifierFixture f(
            {makeRow(1, DownloadStatus::failed, kYouTube), makeRow(2, DownloadStatus::downloading, kYouTube),
             makeRow(3, DownloadStatus::downloading, kYouTube),
             makeRow(4, DownloadStatus::downloading, QStringLiteral("https://media.example.com/a.mp4"))});
        // Set before create(), so the error is part of the first state. If that state counted as a
        // change, row 1 would leave an entry in `calls`.
        f.store->rows[0].errorMessage = stored(DownloadErrorCode::extractorOutdated);
        f.create();
        f.settle();

        const auto recorded = std::make_shared<RecordedRepairs>();
        QStringList& calls = recorded->calls;
        // The empty deleter leaves ownership with the fixture.
        const std::shared_ptr<DownloadsNotifier> notifier(f.notifier.get(), [](DownloadsNotifier*) {});
        // Built after the rows have settled, so loading them is not mistaken for a change.
        HomeFailedDownloadRepairs repairs(notifier, recorded);
        f.settle();
        QVERIFY(calls.isEmpty());

        // The check follows without a settle(), which proves that this repair is asked for while
        // the change is still being delivered. The settle() after it shows that no hint comes
        // later.
        f.store->setStatus(2, DownloadStatus::failed, stored(DownloadErrorCode::botWall));
        QCOMPARE(calls, QStringList{QStringLiteral("blocked")});
        f.settle();
        QCOMPARE(calls, QStringList{QStringLiteral("blocked")});

        f.store->setStatus(3, DownloadStatus::failed, stored(DownloadErrorCode::jsRuntimeUnavailable));
        // Still 1 here: the runtime repair and its hint are both held back until settle(), and
        // then arrive in that order.
        QCOMPARE(calls.size(), 1);
        f.settle();
        QCOMPARE(
            calls.mid(1),
            (QStringList{
                QStringLiteral("deno"),
                QStringLiteral("hint %1 error").arg(toString(DownloadErrorCode::jsRuntimeUnavailable))}));

        // Failed already: a new message changes nothing.
        f.store->setStatus(3, DownloadStatus::failed, stored(DownloadErrorCode::loginRequired));
        // Rows 3 and 4 change together, but row 4 alone is a fresh failure. mid(3) skips
        // "blocked", "deno" and the first hint, so an entry for row 3 would show up in the
        // comparison.
        f.store->setStatus(4, DownloadStatus::failed, stored(DownloadErrorCode::cookieDbLocked));
        f.settle();
        QCOMPARE(
            calls.mid(3),
            QStringList{QStringLiteral("hint %1 error").arg(toString(DownloadErrorCode::cookieDbLocked))});
    }

    // Only the places holding another record are compared, yet the repairs
    // are those of the whole lists, whatever the change.
    void changedRowsRepairAsTheWholeLists_data() {
        QTest::addColumn<DownloadRecords>("previous");
        QTest::addColumn<DownloadRecords>("next");
        // Row 2 has failed in both lists of most cases, so it must not be reported as new.
        const DownloadRecords base{makeRow(1, DownloadStatus::downloading, kYouTube),
                                   makeRow(2, DownloadStatus::failed, kYouTube),
                                   makeRow(3, DownloadStatus::downloading, kYouTube),
                                   makeRow(4, DownloadStatus::queued, kYouTube)};
        const DownloadRecords failing = replacingRecord(base, 2, failedOnYouTube(3, DownloadErrorCode::jsRuntimeUnavailable));
        DownloadRecords flagged = base;
        // Puts the same record back, giving a list that was written to but whose records are all
        // unchanged.
        flagged.replace(0, base.record(0));
        QTest::newRow("same list") << base << base;
        QTest::newRow("same records, another list") << base << flagged;
        QTest::newRow("a row fails") << base << failing;
        QTest::newRow("a failed row gets a new error")
            << failing << replacingRecord(failing, 2, failedOnYouTube(3, DownloadErrorCode::loginRequired));
        QTest::newRow("a failed row is retried") << failing << base;
        DownloadRecords added = failing;
        // Inserting at the front shifts the old rows by one place, so equal positions no longer
        // hold the same download. Rows 5 and 3 are both newly failed.
        added.insert(0, std::make_shared<const DownloadEntity>(makeRow(5, DownloadStatus::failed, kYouTube)));
        QTest::newRow("a failed row is added") << base << added;
        DownloadRecords removed = failing;
        // Shifts the rows the other way and leaves lists of different length, 4 against 3.
        removed.remove(0);
        QTest::newRow("a row is removed as another fails") << base << removed;
        // Two rows trade places, one of them failing on the way: one length,
        // the download's old record in another place.
        const DownloadRecords moved(QList<DownloadRecord>{
            std::make_shared<const DownloadEntity>(failedOnYouTube(3, DownloadErrorCode::accessDenied)), base.record(1),
            base.record(0), base.record(3)});
        // The order is now 3, 2, 1, 4. At position 0 the old list has row 1 and the new one has
        // row 3, so row 3's earlier status must be found by id and not by place.
        QTest::newRow("a row moves as it fails") << base << moved;
        // The same trade of places, but row 3 had already failed in `failing`; moving and getting
        // another error must not make it a fresh failure.
        const DownloadRecords swapped(QList<DownloadRecord>{base.record(2), base.record(1), base.record(0), base.record(3)});
        QTest::newRow("failed rows move") << failing << replacingRecord(swapped, 0, failedOnYouTube(3, DownloadErrorCode::accessDenied));
    }

    void changedRowsRepairAsTheWholeLists() {
        QFETCH(DownloadRecords, previous);
        QFETCH(DownloadRecords, next);
        const ChangedDownloadRows changed = changedDownloadRows(previous, next);
        // The reduced lists must still hold enough of the old rows to tell a new failure from an
        // old one.
        QVERIFY(repairsBetween(changed.previous, changed.next) == repairsBetween(previous, next));
    }

    // The file scan publishes its flags over the same list: nothing is
    // repaired again, and a row failing after it still is.
    void aFlagsPublishRepairsNothing() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading, kYouTube), makeRow(2, DownloadStatus::completed, kYouTube)});
        f.create();
        f.settle();
        const auto recorded = std::make_shared<RecordedRepairs>();
        const std::shared_ptr<DownloadsNotifier> notifier(f.notifier.get(), [](DownloadsNotifier*) {});
        HomeFailedDownloadRepairs repairs(notifier, recorded);
        // Keeps the list as it was, so isSharedWith can show that the flags were published without
        // a new list.
        const DownloadRecords before = f.notifier->state().downloads;
        f.notifier->revalidateFile(2, QStringLiteral("/nonexistent"), QStringLiteral("gone.mp4"));
        f.settle();
        QVERIFY(f.notifier->state().isFileMissing(2));
        QVERIFY(f.notifier->state().downloads.isSharedWith(before));
        QVERIFY(recorded->calls.isEmpty());
        f.store->setStatus(1, DownloadStatus::failed, stored(DownloadErrorCode::accessDenied));
        f.settle();
        // Counts hints only, so the test does not depend on other repairs the failure may ask for.
        QCOMPARE(recorded->calls.filter(QStringLiteral("hint ")).size(), 1);
    }

    void theRepairsRefuseToBeBuiltWithoutTheirActions() {
        NotifierFixture f;
        f.create();
        const std::shared_ptr<DownloadsNotifier> notifier(f.notifier.get(), [](DownloadsNotifier*) {});
        try {
            HomeFailedDownloadRepairs repairs(notifier, nullptr);
            // Reached only if the constructor did not throw. The message is checked too, so an
            // invalid_argument about something else does not pass.
            QFAIL("the repairs were built without their actions");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("repair actions")), error.what());
        }
    }
};

KORVEL_TEST_CLASS(HomeFailedDownloadRepairsTest);
#include "tst_home_failed_download_repairs.moc"
