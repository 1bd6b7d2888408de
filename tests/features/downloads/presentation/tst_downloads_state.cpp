#include "features/downloads/presentation/downloads_state.h"
#include "features/download_model/domain/entities/status_families.h"
#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A fresh read of the table: every row a record of its own, as the
// downloads watch hands them over.
DownloadRecords readOf(const QList<qint64>& ids, qint64 changedId = 0) {
    QList<DownloadEntity> rows;
    for (const qint64 id : ids) {
        DownloadEntity row = makeRow(id, DownloadStatus::completed);
        if (id == changedId)
            row.userNote = QStringLiteral("changed");
        rows << row;
    }
    return rows;
}

} // namespace

class DownloadsStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new list keeps the very record of every download it did not
    // change, wherever the download moved; changed and new downloads get
    // the records read, and only they count as changed.
    void aNewListKeepsTheRecordsOfUnchangedDownloads_data() {
        QTest::addColumn<QList<qint64>>("next");
        QTest::addColumn<qint64>("changed");
        QTest::addColumn<QList<qint64>>("changedIds");
        QTest::newRow("nothing changed") << QList<qint64>{1, 2, 3} << qint64(0) << QList<qint64>{};
        QTest::newRow("one changed") << QList<qint64>{1, 2, 3} << qint64(2) << QList<qint64>{2};
        QTest::newRow("one added on top") << QList<qint64>{9, 1, 2, 3} << qint64(0) << QList<qint64>{9};
        QTest::newRow("one gone") << QList<qint64>{1, 3} << qint64(0) << QList<qint64>{};
        QTest::newRow("reordered") << QList<qint64>{3, 1, 2} << qint64(0) << QList<qint64>{};
        QTest::newRow("reordered and changed") << QList<qint64>{3, 2, 1} << qint64(1) << QList<qint64>{1};
    }
    void aNewListKeepsTheRecordsOfUnchangedDownloads() {
        QFETCH(QList<qint64>, next);
        QFETCH(qint64, changed);
        QFETCH(QList<qint64>, changedIds);
        const DownloadsState before = DownloadsState().copyWith({.downloads = readOf({1, 2, 3})});
        const DownloadRecords read = readOf(next, changed);
        const DownloadsState after = before.copyWith({.downloads = read});

        QCOMPARE(after.downloadsRevision, before.downloadsRevision + 1);
        QCOMPARE(after.changedDownloadIds, QSet<qint64>(changedIds.cbegin(), changedIds.cend()));
        QCOMPARE(after.downloads, read);
        for (qsizetype i = 0; i < after.downloads.size(); ++i) {
            const qint64 id = after.downloads[i].id;
            const auto kept = std::find_if(before.downloads.begin(), before.downloads.end(),
                                           [id](const DownloadEntity& row) { return row.id == id; });
            if (changedIds.contains(id)) {
                QCOMPARE(after.downloads.record(i), read.record(i));
            } else {
                QVERIFY(kept != before.downloads.end());
                QCOMPARE(after.downloads.record(i), kept.record());
            }
        }
    }

    // What a filter keeps is the list itself while it keeps every record,
    // and the same records in order once it leaves some out.
    void whereSharesTheRecordsItKeeps() {
        const DownloadRecords rows = readOf({1, 2, 3, 4});
        const auto all = rows.where([](const DownloadEntity&) { return true; });
        QVERIFY(all.isSharedWith(rows));
        const auto even = rows.where([](const DownloadEntity& row) { return row.id % 2 == 0; });
        QCOMPARE(even.size(), 2);
        QCOMPARE(even.record(0), rows.record(1));
        QCOMPARE(even.record(1), rows.record(3));
        const auto tail = rows.where([](const DownloadEntity& row) { return row.id > 1; });
        QCOMPARE(tail.size(), 3);
        QCOMPARE(tail.record(0), rows.record(1));
        QVERIFY(rows.where([](const DownloadEntity&) { return false; }).isEmpty());
    }

    // The counts by status follow the list the state holds, whether it came
    // through copyWith or was put in place, and a copy counted before its
    // list changed counts the new one.
    void theStatusCountsFollowTheList() {
        const auto listOf = [](const QList<DownloadStatus>& statuses) {
            QList<DownloadEntity> rows;
            for (qsizetype i = 0; i < statuses.size(); ++i)
                rows << makeRow(i + 1, statuses[i]);
            return DownloadRecords(rows);
        };
        DownloadsState state = DownloadsState().copyWith(
            {.downloads = listOf({DownloadStatus::completed, DownloadStatus::failed, DownloadStatus::completed})});
        QCOMPARE(state.statusCounts().count(DownloadStatus::completed), 2);
        QCOMPARE(state.statusCounts().count(DownloadStatus::failed), 1);
        QVERIFY(!state.statusCounts().any(DownloadStatus::downloading));

        const DownloadsState next = state.copyWith({.downloads = listOf({DownloadStatus::downloading})});
        QCOMPARE(next.statusCounts().count(DownloadStatus::downloading), 1);
        QVERIFY(next.statusCounts().anyWhere(&DownloadStatusFamily::occupiesSlot));
        QVERIFY(!state.statusCounts().anyWhere(&DownloadStatusFamily::occupiesSlot));
        QVERIFY(!next.statusCounts().any(DownloadStatus::completed));
        QCOMPARE(state.statusCounts().count(DownloadStatus::completed), 2);

        state.downloads = listOf({DownloadStatus::paused, DownloadStatus::paused});
        QCOMPARE(state.statusCounts().count(DownloadStatus::paused), 2);
        QVERIFY(!state.statusCounts().any(DownloadStatus::failed));
        QCOMPARE(state.clearableFailedCount(), 0);
        QVERIFY(DownloadsState().statusCounts() == DownloadStatusCounts());

        // Counts handed over with a list are its counts; the next list
        // without any is counted anew.
        const DownloadRecords counted = listOf({DownloadStatus::failed, DownloadStatus::queued, DownloadStatus::failed});
        const DownloadsState handed = state.copyWith({.downloads = counted, .downloadCounts = DownloadStatusCounts(counted)});
        QVERIFY(handed.statusCounts() == DownloadStatusCounts(handed.downloads));
        QCOMPARE(handed.clearableFailedCount(), 2);
        QCOMPARE(handed.statusCounts().countWhere([](DownloadStatus status) {
            return !DownloadStatusFamily::isTerminal(status);
        }), 1);
        const DownloadsState after = handed.copyWith({.downloads = listOf({DownloadStatus::completed})});
        QCOMPARE(after.statusCounts().count(DownloadStatus::completed), 1);
        QVERIFY(!after.statusCounts().any(DownloadStatus::failed));
    }
};

KORVEL_TEST_CLASS(DownloadsStateTest);
#include "tst_downloads_state.moc"
