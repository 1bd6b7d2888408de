/*
 * Checks that the item states one ImpliedItemStates keeps from list to list equal those a new
 * object gives for the last list alone. Each case starts from the same four records with a retry
 * coming for download 2, then moves to a changed list or a changed set of retries. The second test
 * runs the same cases but takes the first list up through readWhole and adopt, so both ways in are
 * held to one table.
 */
#include "features/download_model/domain/entities/download_entity.h"
#include "features/home/presentation/execution_control/implied_item_states.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// Each call allocates a record of its own, so a row replaced through this is another object than
// the one it replaces, even where the id stays.
DownloadRecord impliedFrom(qint64 id, DownloadStatus status)
{
    DownloadEntity download;
    download.id = id;
    download.status = status;
    return std::make_shared<const DownloadEntity>(std::move(download));
}

// Ids 2 and 4 are both failed so that one can have a retry coming while the other has none. A
// row's index is its id less one.
const DownloadRecords kListedFirst(QList<DownloadRecord>{
    impliedFrom(1, DownloadStatus::completed), impliedFrom(2, DownloadStatus::failed),
    impliedFrom(3, DownloadStatus::downloading), impliedFrom(4, DownloadStatus::failed)});

// Takes the list by value, so the shared starting list stays as it was. The id is kept: index 2
// with completed gives download 3 completed.
DownloadRecords replacedIn(DownloadRecords rows, qsizetype at, DownloadStatus status)
{
    rows.replace(at, impliedFrom(rows[at].id, status));
    return rows;
}

// The downloads whose automatic retry is coming.
class Recovering final : public ImpliedItemStates::PendingRecoveries {
public:
    explicit Recovering(QList<qint64> ids)
        : m_ids(std::move(ids))
    {
    }
    // The answer is fixed at construction; a retry that comes or goes is shown by passing another
    // object to the next call.
    bool pending(qint64 downloadId) const override { return m_ids.contains(downloadId); }

private:
    QList<qint64> m_ids;
};

} // namespace

// Lets the lists be a column of the test data. The macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(korvel::DownloadRecords)

class ImpliedItemStatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The states kept in step from one list to the next are those the next
    // list implies read afresh, with the automatic retries as they are now.
    void followsAChangeAsAFreshRead_data()
    {
        QTest::addColumn<DownloadRecords>("next");
        QTest::addColumn<QList<qint64>>("recovering");
        DownloadRecords copied = kListedFirst;
        // Writes the record already there back in, so the list has been changed while no row
        // differs.
        copied.replace(0, kListedFirst.record(0));
        DownloadRecords added = kListedFirst;
        added.insert(0, impliedFrom(5, DownloadStatus::queued));
        DownloadRecords removed = kListedFirst;
        // Index 1 is download 2, the row that had a retry coming in the first list.
        removed.remove(1);
        // The order becomes 3, 2, 1, 4, and download 1 is also a new, failed record.
        const DownloadRecords moved(QList<DownloadRecord>{kListedFirst.record(2), kListedFirst.record(1),
                                                          impliedFrom(1, DownloadStatus::failed), kListedFirst.record(3)});
        const DownloadRecords swapped(QList<DownloadRecord>{kListedFirst.record(3), kListedFirst.record(1),
                                                            kListedFirst.record(2), kListedFirst.record(0)});
        // An empty set still differs from the first step, where 2 had a retry coming, so even the
        // same list can imply other states.
        QTest::newRow("same list") << kListedFirst << QList<qint64>{};
        QTest::newRow("same records, another list") << copied << QList<qint64>{};
        QTest::newRow("a retry comes for a failed row") << kListedFirst << QList<qint64>{4};
        QTest::newRow("a row completes") << replacedIn(kListedFirst, 2, DownloadStatus::completed) << QList<qint64>{};
        QTest::newRow("a row fails with a retry coming")
            << replacedIn(kListedFirst, 2, DownloadStatus::failed) << QList<qint64>{3};
        QTest::newRow("a failed row is retried") << replacedIn(kListedFirst, 1, DownloadStatus::queued)
                                                 << QList<qint64>{};
        QTest::newRow("a row is added") << added << QList<qint64>{2};
        QTest::newRow("a row is removed") << removed << QList<qint64>{};
        QTest::newRow("rows move, one failing") << moved << QList<qint64>{1};
        QTest::newRow("rows trade places") << swapped << QList<qint64>{};
    }

    void followsAChangeAsAFreshRead()
    {
        QFETCH(DownloadRecords, next);
        QFETCH(QList<qint64>, recovering);
        const Recovering pending(recovering);
        ImpliedItemStates kept;
        kept.follow(kListedFirst, Recovering({2}));
        const DownloadItemStates followed = kept.follow(next, pending);
        // The expected side has seen no earlier list, so nothing carried over can hide in it.
        QVERIFY(followed == ImpliedItemStates().follow(next, pending));
    }

    // A list read whole elsewhere and taken up implies what following it
    // does, retries coming included, and the next list follows from it alike.
    void takesUpAWholeReadAsAFreshRead_data() { followsAChangeAsAFreshRead_data(); }

    void takesUpAWholeReadAsAFreshRead()
    {
        QFETCH(DownloadRecords, next);
        QFETCH(QList<qint64>, recovering);
        const Recovering pending(recovering);
        ImpliedItemStates kept;
        QVERIFY(kept.readsWhole(kListedFirst));
        // readWhole is static and is given no retries; they come in only with adopt, which must
        // still match a follow that had them.
        QVERIFY(kept.adopt(ImpliedItemStates::readWhole(kListedFirst), Recovering({2})) ==
                ImpliedItemStates().follow(kListedFirst, Recovering({2})));
        QVERIFY(kept.follow(next, pending) == ImpliedItemStates().follow(next, pending));
    }
};

KORVEL_TEST_CLASS(ImpliedItemStatesTest);
#include "tst_implied_item_states.moc"
