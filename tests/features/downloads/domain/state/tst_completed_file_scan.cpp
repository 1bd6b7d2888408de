/*
 * Checks the search for completed downloads whose files are gone, in its two halves.
 * scanCompletedDownloadFiles looks at the disk and reports the rows it checked and those it
 * missed; flagsAfterFileScan then joins that report with a list that may have changed meanwhile.
 * The rows are made by scanRow and relisted, which keeps unchanged records as the same shared
 * objects. The joined flags are compared with indexedFlags, a plain reckoning, and with sets
 * written out by hand.
 */
#include "../download_ids.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

// Needed for QFETCH and the table columns of this type. The macro has to stand outside any
// namespace and before the type is first used in a table.
Q_DECLARE_METATYPE(korvel::DownloadRecords)

using namespace korvel;
using namespace std::chrono_literals;

namespace {

// A fixed time handed to the scan, so the ages of the rows do not depend on when the test runs.
const Instant scanNow = Instant(std::chrono::seconds(1'700'000'000));

// By default a row that a scan accepts and finds missing: completed, last changed an hour before
// scanNow, and in a folder that does not exist.
DownloadEntity scanRow(qint64 id, DownloadStatus status = DownloadStatus::completed,
                       const QString& folder = "/gone") {
    DownloadEntity r;
    r.id = id;
    r.status = status;
    r.savePath = folder;
    r.filename = QStringLiteral("clip%1.mp4").arg(id);
    r.updatedAt = scanNow - 1h;
    return r;
}

DownloadRecords scanRows(const QList<qint64>& ids) {
    DownloadRecords rows;
    for (const qint64 id : ids)
        rows.append(std::make_shared<const DownloadEntity>(scanRow(id)));
    return rows;
}

// The list as it is now, made of `before`'s records: `ids` names them in
// their new order, a negative id a changed record, a new id a new record.
DownloadRecords relisted(const DownloadRecords& before, const QList<qint64>& ids,
                         const QSet<qint64>& failedNow = {}) {
    // Keeps the shared records, not copies, so that an unchanged row can go into the new list as
    // the very same object.
    QHash<qint64, DownloadRecord> byId;
    for (qsizetype i = 0; i < before.size(); ++i)
        byId.insert(before[i].id, before.record(i));
    DownloadRecords rows;
    for (const qint64 listed : ids) {
        const qint64 id = std::abs(listed);
        // From ids {1, -3, 41} come the old record 1, a copy of 3 moved to another folder, and a
        // new row 41. A copy is made in each case, but used only if the row is not the same as
        // before.
        DownloadEntity made = byId.contains(id) ? *byId.value(id) : scanRow(id);
        if (failedNow.contains(id))
            made.status = DownloadStatus::failed;
        if (listed < 0)
            made.savePath = QStringLiteral("/moved");
        // A row named in failedNow is a new record too, even with a positive id, since its status
        // differs.
        const bool same = listed > 0 && byId.contains(id) && !failedNow.contains(id);
        rows.append(same ? byId.value(id) : std::make_shared<const DownloadEntity>(made));
    }
    return rows;
}

// The flags as the notifier first reckoned them: every row looked up by id.
QSet<qint64> indexedFlags(const DownloadRecords& current, const QSet<qint64>& flagged,
                          const CompletedFileScan& scan) {
    // Points into `current`, which is not changed while this function runs.
    QHash<qint64, const DownloadEntity*> completed;
    for (const DownloadEntity& r : current) {
        if (r.status == DownloadStatus::completed)
            completed.insert(r.id, &r);
    }
    // What the scan saw counts only for rows that are still completed and equal in every field;
    // for others the file may have moved since.
    QSet<qint64> unchanged;
    for (const DownloadEntity& r : scan.checked) {
        const DownloadEntity* listed = completed.value(r.id);
        if (listed && *listed == r)
            unchanged.insert(r.id);
    }
    // Example: flags {3, 7, 20}, a scan of 7 and 20 that misses 20, both unchanged. Taking out the
    // checked rows leaves {3}, and adding the missing one gives {3, 20}. Row 3 was not checked and
    // so keeps its flag.
    QSet<qint64> result = flagged;
    result.subtract(unchanged);
    for (const qint64 id : scan.missing) {
        if (unchanged.contains(id))
            result.insert(id);
    }
    // Comes last, so that old flags of rows deleted or no longer completed go as well.
    result.removeIf([&completed](qint64 id) { return !completed.contains(id); });
    return result;
}

// Both ends are included.
QList<qint64> idRange(qint64 from, qint64 to) {
    QList<qint64> ids;
    for (qint64 id = from; id <= to; ++id)
        ids << id;
    return ids;
}

// A QSet has no fixed order, so sets are compared and printed as sorted lists.
QList<qint64> sortedFlags(const QSet<qint64>& ids) {
    QList<qint64> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class CompletedFileScanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanLooksAtSettledCompletedRowsOnly() {
        QTemporaryDir dir;
        DownloadRecords rows;
        // More rows than one worker's share, the odd ones with their file.
        for (qint64 id = 1; id <= 70; ++id) {
            // Row 40 has the wrong status. Row 50 changed 10 seconds ago, within the 30 seconds a
            // row is given to settle, so it is passed over and reported through leftFresh. Row 60
            // lies in the future and must still be checked.
            DownloadEntity r =
                scanRow(id, id == 40 ? DownloadStatus::failed : DownloadStatus::completed, dir.path());
            if (id == 50)
                r.updatedAt = scanNow - 10s;
            if (id == 60)
                r.updatedAt = scanNow + 1h; // a clock set back does not hide it
            if (id % 2 == 1) {
                QFile file(dir.filePath(r.filename));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            rows.append(std::make_shared<const DownloadEntity>(r));
        }
        const CompletedFileScan scan = test::waitTask(scanCompletedDownloadFiles(rows, scanNow, 30s));
        // 68 of the 70 rows remain, in list order, whatever share of the work finished first.
        QList<qint64> expectedChecked = idRange(1, 70);
        expectedChecked.removeAll(40);
        expectedChecked.removeAll(50);
        QCOMPARE(test::ids(scan.checked), expectedChecked);
        QVERIFY(scan.leftFresh);
        // The even rows have no file. Of the 35 even ids, 40 and 50 were not checked, which leaves
        // 33 missing.
        QSet<qint64> even;
        for (const qint64 id : expectedChecked) {
            if (id % 2 == 0)
                even.insert(id);
        }
        QCOMPARE(sortedFlags(scan.missing), sortedFlags(even));
        // Compares the record handles: the result refers to the records of the list and does not
        // copy them.
        QCOMPARE(scan.checked.record(0), rows.record(0));

        // A list of settled completed rows only is read as it is, not copied.
        const DownloadRecords settled = scanRows(idRange(1, 40));
        const CompletedFileScan whole = test::waitTask(scanCompletedDownloadFiles(settled, scanNow, 30s));
        QVERIFY(whole.checked.isSharedWith(settled));
        QVERIFY(!whole.leftFresh);
        // The folder of these rows does not exist, so all 40 are missing.
        QCOMPARE(whole.missing.size(), 40);
    }

    // Each row gives the list as scanned, the list as it is now, the flags before, the ids the
    // scan missed, and the flags that must result.
    void flagsMatchTheIndexedReckoning_data() {
        QTest::addColumn<DownloadRecords>("scanned");
        QTest::addColumn<DownloadRecords>("current");
        QTest::addColumn<QList<qint64>>("flagged");
        QTest::addColumn<QList<qint64>>("missing");
        QTest::addColumn<QList<qint64>>("expected");

        const DownloadRecords all = scanRows(idRange(1, 40));
        const QList<qint64> odd{1, 3, 5, 7, 9, 11};
        // All rows were checked and are unchanged, so the old flags 2 and 4 fall away and the
        // missing ids take their place.
        QTest::newRow("the list as it was") << all << all << QList<qint64>{2, 4} << odd << odd;
        QTest::newRow("an equal copy")
            << all << relisted(all, idRange(1, 40)) << QList<qint64>{} << odd << odd;
        // Rows 3 and 4 changed after the scan, so its word on them is void: 3 was missed but gets
        // no flag, and 4 keeps the one it had.
        QTest::newRow("a row rewritten since keeps its flag")
            << all << relisted(all, QList<qint64>{1, 2, -3, -4} + idRange(5, 40)) << QList<qint64>{4} << odd
            << QList<qint64>{1, 4, 5, 7, 9, 11};
        // Row 5 was missed and row 6 was flagged, but neither is completed any more, so both end
        // without a flag.
        QTest::newRow("a row that failed since is not flagged")
            << all << relisted(all, idRange(1, 40), {5, 6}) << QList<qint64>{6} << odd
            << QList<qint64>{1, 3, 7, 9, 11};
        // Rows 1 to 11 are gone, and with them all ids the scan missed.
        QTest::newRow("rows gone above and between")
            << all << relisted(all, idRange(12, 40) + QList<qint64>{}) << QList<qint64>{} << odd
            << QList<qint64>{};
        QList<qint64> thinned = idRange(1, 40);
        thinned.removeAll(3);
        thinned.removeAll(9);
        QTest::newRow("two flagged rows deleted")
            << all << relisted(all, thinned) << QList<qint64>{} << odd << QList<qint64>{1, 5, 7, 11};
        // Row 41 was not in the scan. It is completed and was flagged, so the flag stays; 42 and
        // 43 get none.
        QTest::newRow("new rows above, one completed and flagged before")
            << all << relisted(all, QList<qint64>{41, 42, 43} + idRange(1, 40)) << QList<qint64>{41} << odd
            << QList<qint64>{1, 3, 5, 7, 9, 11, 41};
        QList<qint64> reversed;
        for (qint64 id = 40; id >= 1; --id)
            reversed << id;
        // The next two rows change only the order. A join that walks both lists side by side must
        // still find every row.
        QTest::newRow("the order turned round")
            << all << relisted(all, reversed) << QList<qint64>{} << odd << odd;
        QTest::newRow("a row moved far down")
            << all << relisted(all, idRange(2, 30) + QList<qint64>{1} + idRange(31, 40)) << QList<qint64>{}
            << odd << odd;

        // A scan of a few rewritten rows.
        const DownloadRecords few = relisted(all, QList<qint64>{7, 20});
        QTest::newRow("few: the rewritten rows as they were")
            << few << relisted(all, idRange(1, 40)) << QList<qint64>{3, 7, 20} << QList<qint64>{20}
            << QList<qint64>{3, 20};
        // Row 7 was changed again, so its flag stays though the scan found its file. Row 20 is
        // unchanged and not missed, so it loses its flag.
        QTest::newRow("few: one rewritten again meanwhile")
            << few << relisted(all, QList<qint64>{1, 2, 3, 4, 5, 6, -7} + idRange(8, 40))
            << QList<qint64>{3, 7, 20} << QList<qint64>{} << QList<qint64>{3, 7};
    }

    void flagsMatchTheIndexedReckoning() {
        QFETCH(DownloadRecords, scanned);
        QFETCH(DownloadRecords, current);
        QFETCH(QList<qint64>, flagged);
        QFETCH(QList<qint64>, missing);
        QFETCH(QList<qint64>, expected);
        CompletedFileScan scan;
        scan.checked = scanned;
        scan.missing = QSet<qint64>(missing.cbegin(), missing.cend());
        const QSet<qint64> flags(flagged.cbegin(), flagged.cend());
        const QSet<qint64> result = flagsAfterFileScan(current, flags, scan);
        // The first comparison holds the result against the plain reckoning, the second against
        // the hand-written set, so a mistake shared by both reckonings would still show.
        QCOMPARE(sortedFlags(result), sortedFlags(indexedFlags(current, flags, scan)));
        QCOMPARE(sortedFlags(result), expected);
    }
};

KORVEL_TEST_CLASS(CompletedFileScanTest);
#include "tst_completed_file_scan.moc"
