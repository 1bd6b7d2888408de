/*
 * Checks how a selection of download ids becomes the lists behind the batch actions. The selected
 * ids are first narrowed to those the host shows, then sorted into pause, resume, retry, file and
 * remove lists by the status and method of each row. The last test covers what stays selected
 * after an action.
 */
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

// Joins the two steps under test: host decides which ids count as selected, while state supplies
// the rows whose status picks the lists.
BatchSelectionLists derived(const DownloadRecords& state, const DownloadRecords& host, const QList<qint64>& selected,
                            const QSet<qint64>& fileMissing)
{
    return batchSelectionListsOf(state, listedSelection(selected, host), fileMissing);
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
        // Row 7 stays in state but leaves the host, so it must drop out of the selection, as does
        // 99, which is in neither.
        host.removeLast();
        // Selected in another order, with an id from another list.
        const auto lists = derived(state, host, {5, 3, 1, 2, 4, 6, 7, 99}, {5});
        // The selection keeps the order of choosing, while the remove list below follows the order
        // of the rows: 3, 4, 5.
        QCOMPARE(lists.selection, (QList<qint64>{5, 3, 1, 2, 4, 6}));
        // Row 6 is downloading too, but its method keeps it out of the pause list.
        QCOMPARE(lists.pause, QList<qint64>{1});
        QCOMPARE(lists.resume, QList<qint64>{2});
        QCOMPARE(lists.retry, QList<qint64>{3});
        // Row 5 is completed with its file missing, so it offers no file action but can still be
        // removed.
        QCOMPARE(lists.file, QList<qint64>{4});
        QCOMPARE(lists.remove, (QList<qint64>{3, 4, 5}));
    }

    void selectionOutsideTheHostShowsNothing()
    {
        const QList<DownloadEntity> state{batchRow(1, DownloadStatus::completed)};
        QVERIFY(derived(state, state, {2}, {}).isEmpty());
        // The row exists in state here; the empty host alone is enough to leave nothing.
        QVERIFY(derived(state, {}, {1}, {}).isEmpty());
    }

    void onlyDownloadingCanPauseButNotDelete()
    {
        const QList<DownloadEntity> state{batchRow(1, DownloadStatus::downloading), batchRow(2, DownloadStatus::downloading)};
        const auto lists = derived(state, state, {1, 2}, {});
        QCOMPARE(lists.pause.size(), 2);
        QVERIFY(lists.remove.isEmpty() && lists.file.isEmpty() && lists.retry.isEmpty() && lists.resume.isEmpty());
    }

    // A host that finds its rows by id is asked once for each selected id.
    void aLookedUpHostIsAskedOnlyAboutTheSelection()
    {
        QList<qint64> asked;
        const auto chosen = listedSelection({4, 2, 4, 9}, [&asked](qint64 id) {
            asked << id;
            return id != 9;
        });
        QCOMPARE(chosen, (QList<qint64>{4, 2}));
        // The repeated 4 is asked about once and kept once, and the refused 9 is asked about but
        // not kept.
        QCOMPARE(asked, (QList<qint64>{4, 2, 9}));
    }

    void selectionAfterAction()
    {
        // Handled ids leave the selection, the rest keep their order, and 9, which was never
        // selected, has no effect.
        QCOMPARE(selectionAfterBatchAction({4, 1, 3}, {1, 9}), (QList<qint64>{4, 3}));
    }
};

KORVEL_TEST_CLASS(BatchSelectionTest);
#include "tst_batch_selection.moc"
