#include "features/home/domain/batch_selection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
DownloadEntity batchRow(qint64 id, DownloadStatus status, const QString& method = QStringLiteral("ytdlp"))
{
    DownloadEntity d;
    d.id = id;
    d.status = status;
    d.downloadMethod = method;
    return d;
}
} // namespace

class BatchSelectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void derivedLists()
    {
        const QList<DownloadEntity> state{batchRow(1, DownloadStatus::downloading), batchRow(2, DownloadStatus::paused),
                                          batchRow(3, DownloadStatus::failed), batchRow(4, DownloadStatus::completed),
                                          batchRow(5, DownloadStatus::completed), batchRow(6, DownloadStatus::downloading, QStringLiteral("ytdlp_post_once")),
                                          batchRow(7, DownloadStatus::cancelled)};
        QList<DownloadEntity> host = state;
        host.removeLast();
        // Selected in another order, with an id from another list.
        const auto lists = deriveBatchSelectionLists(state, host, {5, 3, 1, 2, 4, 6, 7, 99}, {5});
        QCOMPARE(lists.selection, (QList<qint64>{5, 3, 1, 2, 4, 6}));
        QCOMPARE(lists.pause, QList<qint64>{1});
        QCOMPARE(lists.resume, QList<qint64>{2});
        QCOMPARE(lists.retry, QList<qint64>{3});
        QCOMPARE(lists.file, QList<qint64>{4});
        QCOMPARE(lists.remove, (QList<qint64>{3, 4, 5}));
    }

    void selectionOutsideTheHostShowsNothing()
    {
        const QList<DownloadEntity> state{batchRow(1, DownloadStatus::completed)};
        QVERIFY(deriveBatchSelectionLists(state, state, {2}, {}).isEmpty());
        QVERIFY(deriveBatchSelectionLists(state, {}, {1}, {}).isEmpty());
    }

    void onlyDownloadingCanPauseButNotDelete()
    {
        const QList<DownloadEntity> state{batchRow(1, DownloadStatus::downloading), batchRow(2, DownloadStatus::downloading)};
        const auto lists = deriveBatchSelectionLists(state, state, {1, 2}, {});
        QCOMPARE(lists.pause.size(), 2);
        QVERIFY(lists.remove.isEmpty() && lists.file.isEmpty() && lists.retry.isEmpty() && lists.resume.isEmpty());
    }

    void selectionAfterAction()
    {
        QCOMPARE(selectionAfterBatchAction({4, 1, 3}, {1, 9}), (QList<qint64>{4, 3}));
    }
};

KORVEL_TEST_CLASS(BatchSelectionTest);
#include "tst_batch_selection.moc"
