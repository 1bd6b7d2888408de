/*
 * Checks that the failed and finished rows kept by IncidentRows match the download list behind
 * them, whether a worker reads a long list or a short one is followed on the spot. A test owns a
 * DownloadRecords variable, puts a DownloadStatusWatch over it and an IncidentRows over the watch,
 * then assigns the variable and calls refresh() to send the change through. Expected rows are
 * worked out in the test or read by a second IncidentRows built on the changed list. The signal
 * spy has to exist before refresh(), or it would miss the change.
 */
#include "features/crash_signals/domain/download_status_rows.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/incidents/data/incident_rows.h"
#include "support/listed_in_place.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Odd ids get youtube and even ids vimeo, and `second` shifts a fixed base time, so completed rows
// 1 and 5 with the same second give finished rows that compare equal.
DownloadEntity incidentDownload(qint64 id, DownloadStatus status, int second = 0, const QString& error = {})
{
    DownloadEntity row;
    row.id = id;
    row.status = status;
    row.platform = id % 2 ? QStringLiteral("youtube") : QStringLiteral("vimeo");
    row.updatedAt = Instant(std::chrono::seconds(1'765'000'000 + second));
    if (!error.isEmpty())
        row.errorMessage = error;
    return row;
}

DownloadRecords replacedAt(DownloadRecords rows, qsizetype at, DownloadEntity row)
{
    rows.replace(at, std::move(row));
    return rows;
}

// Indexes 0 and 4 hold finished rows, 1 and 3 failed ones, and 2 a download still running. The
// cases below address rows by index, which is one less than the id.
const DownloadRecords listedBefore{incidentDownload(1, DownloadStatus::completed), incidentDownload(2, DownloadStatus::failed, 0, "HTTP Error 403"),
                           incidentDownload(3, DownloadStatus::downloading), incidentDownload(4, DownloadStatus::failed, 0, "boom"),
                           incidentDownload(5, DownloadStatus::completed)};

} // namespace

Q_DECLARE_METATYPE(korvel::DownloadRecords)

class IncidentRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A long first list is read on a worker, behind the watch's own read:
    // the rows that come equal those a read on the spot gives, with one
    // signal, and a change meanwhile is followed once the read is over.
    void aLongFirstListIsReadOnAWorker()
    {
        // Every fourth row fails and every eighth carries the 403 text: 4 fails with boom, 8 with
        // HTTP Error 403, 12 with boom again. Completed rows hold an error text too, which must
        // not move them into the failed rows.
        QList<DownloadEntity> rows;
        for (qint64 id = 1; id <= DownloadStatusWatch::readAsideFrom + 3; ++id)
            rows << incidentDownload(id, id % 4 == 0 ? DownloadStatus::failed : DownloadStatus::completed, int(id % 60),
                                     id % 8 == 0 ? QStringLiteral("HTTP Error 403") : QStringLiteral("boom"));
        DownloadRecords downloads;
        const auto watch = std::make_shared<DownloadStatusWatch>(listedInPlace(downloads));
        IncidentRows incidents(watch);
        QSignalSpy changes(&incidents, &FailureRows::changed);
        downloads = DownloadRecords(rows);
        watch->refresh();
        // The worker's result needs a running event loop, which QTRY_COMPARE provides until the
        // count is reached or time runs out; a plain QCOMPARE could look too early.
        QTRY_COMPARE(changes.count(), 1);
        QList<FailedRow> failed;
        QList<FinishedRow> finished;
        for (const DownloadEntity& row : rows) {
            if (row.status == DownloadStatus::failed)
                failed << failedRowOf(row);
            else
                finished << FinishedRow{row.platform, row.updatedAt};
        }
        QCOMPARE(incidents.failed(), failed);
        QCOMPARE(incidents.finished(), finished);

        DownloadRecords later;
        const auto secondWatch = std::make_shared<DownloadStatusWatch>(listedInPlace(later));
        IncidentRows second(secondWatch);
        QSignalSpy secondChanges(&second, &FailureRows::changed);
        later = downloads;
        secondWatch->refresh();
        // Waits for the watch alone, not for second's signal, so that the next change can land
        // while the worker still reads.
        QTRY_VERIFY(!secondWatch->rows().isEmpty());
        // The watch's signal started the worker read; the list changes before it ends.
        later = replacedAt(later, 0, incidentDownload(1, DownloadStatus::failed, 0, "boom"));
        secondWatch->refresh();
        // One signal belongs to the first list and one to the change. Row 1 was completed (1 % 4
        // is 1) and now fails, so it heads the failed rows, which grow by one while the finished
        // rows shrink by one.
        QTRY_COMPARE(secondChanges.count(), 2);
        QCOMPARE(second.failed().first(), failedRowOf(later[0]));
        QCOMPARE(second.failed().size(), failed.size() + 1);
        QCOMPARE(second.finished().size(), finished.size() - 1);
    }

    // Rows that follow a change equal those of the changed list read afresh,
    // and they say so exactly when they differ from what they were.
    void followsAChangeAsAFreshRead_data()
    {
        QTest::addColumn<DownloadRecords>("next");
        DownloadRecords copied = listedBefore;
        copied.replace(0, listedBefore.record(0));
        QTest::newRow("same list") << listedBefore;
        QTest::newRow("same records, another list") << copied;
        QTest::newRow("a row completes") << replacedAt(listedBefore, 2, incidentDownload(3, DownloadStatus::completed, 9));
        QTest::newRow("a row fails") << replacedAt(listedBefore, 2, incidentDownload(3, DownloadStatus::failed, 9, "boom"));
        QTest::newRow("a failed row is retried") << replacedAt(listedBefore, 1, incidentDownload(2, DownloadStatus::queued));
        QTest::newRow("a failed row fails again otherwise")
            << replacedAt(listedBefore, 3, incidentDownload(4, DownloadStatus::failed, 9, "HTTP Error 429"));
        QTest::newRow("a status change no row shows") << replacedAt(listedBefore, 2, incidentDownload(3, DownloadStatus::paused));
        DownloadRecords added = listedBefore;
        added.insert(0, std::make_shared<const DownloadEntity>(incidentDownload(6, DownloadStatus::failed, 9, "boom")));
        QTest::newRow("a row is added") << added;
        DownloadRecords removed = listedBefore;
        removed.remove(1);
        QTest::newRow("a row is removed") << removed;
        // The order becomes 1, 4, 3, 2, 5: the same failed rows in another order, which counts as
        // a change.
        QTest::newRow("failed rows trade places") << DownloadRecords(QList<DownloadRecord>{
            listedBefore.record(0), listedBefore.record(3), listedBefore.record(2), listedBefore.record(1), listedBefore.record(4)});
        QTest::newRow("a finished row finishes again later")
            << replacedAt(listedBefore, 0, incidentDownload(1, DownloadStatus::completed, 9));
        QTest::newRow("a finished row read again as it was")
            << replacedAt(listedBefore, 0, incidentDownload(1, DownloadStatus::completed));
        // Both finished on one site at one time: the rows read the same.
        QTest::newRow("finished rows trade places") << DownloadRecords(QList<DownloadRecord>{
            listedBefore.record(4), listedBefore.record(1), listedBefore.record(2), listedBefore.record(3), listedBefore.record(0)});
        // The order becomes 2, 1, 3, 4, 5. Failed rows still read 2, 4 and finished ones 1, 5, so
        // no signal is due although two records moved.
        QTest::newRow("a failed and a finished row trade places") << DownloadRecords(QList<DownloadRecord>{
            listedBefore.record(1), listedBefore.record(0), listedBefore.record(2), listedBefore.record(3), listedBefore.record(4)});
    }

    void followsAChangeAsAFreshRead()
    {
        QFETCH(DownloadRecords, next);
        DownloadRecords current = listedBefore;
        const auto watch = std::make_shared<DownloadStatusWatch>(listedInPlace(current));
        IncidentRows rows(watch);
        const QList<FailedRow> failedBefore = rows.failed();
        const QList<FinishedRow> finishedBefore = rows.finished();
        QSignalSpy changed(&rows, &IncidentRows::changed);

        current = next;
        // Nothing waits for the event loop here, so a list this short has to be followed before
        // refresh() returns.
        watch->refresh();
        const IncidentRows fresh(std::make_shared<DownloadStatusWatch>(listedInPlace(next)));
        QVERIFY(rows.failed() == fresh.failed());
        QVERIFY(rows.finished() == fresh.finished());
        // The conditional applies to the whole || expression: one signal if either list differs,
        // still one if both do, none otherwise.
        QCOMPARE(changed.size(), failedBefore != fresh.failed() || finishedBefore != fresh.finished() ? 1 : 0);
    }
};

KORVEL_TEST_CLASS(IncidentRowsTest);
#include "tst_incident_rows.moc"
