/*
 * Checks how DownloadListModel turns one list of downloads into the next and which signals views
 * receive for it. Each test hands lists to setRows() and counts resets, insertions, removals and
 * data changes with signal spies. Small differences are told row by row, while reordered rows or
 * very many separate runs become one reset. Live progress takes another path: a shared
 * DownloadProgressRegistry gets the saved rows through syncPersisted() and then reports bytes,
 * which the model passes on for the affected row.
 */
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/downloads/presentation/download_list_model.h"
#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

QList<DownloadEntity> rows(std::initializer_list<qint64> ids,
                           DownloadStatus status = DownloadStatus::completed) {
    QList<DownloadEntity> out;
    for (const qint64 id : ids)
        out << makeRow(id, status);
    return out;
}

// Reads the ids through data(), as a view would, and not from rows(). A model that stores the
// right list but answers from stale positions is caught this way.
QList<qint64> idsOf(const DownloadListModel& model) {
    QList<qint64> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), DownloadListModel::IdRole).toLongLong();
    return out;
}

} // namespace

class DownloadListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesAreAppliedRowByRow() {
        DownloadListModel model;
        // The tester checks the model's signals for consistency as they arrive. It also gives the
        // model a listener, which matters because a list that no view watches is taken whole.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows({1, 2, 3, 4}));
        // The spies are attached after the first fill, so they count the signals of the later
        // changes alone.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // A new row on top, one gone in the middle, one status changed.
        QList next = rows({9, 1, 3, 4});
        // Index 2 of the new list is id 3. Going from 1, 2, 3, 4 to 9, 1, 3, 4 takes one insertion
        // for 9, one removal for 2 and one change for 3.
        next[2].status = DownloadStatus::failed;
        model.setRows(next);
        QCOMPARE(idsOf(model), (QList<qint64>{9, 1, 3, 4}));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 1);
        // The changed row is reported at its place in the new list, where one row came in above it
        // and one went out.
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 2);
        QCOMPARE(model.data(model.index(2), DownloadListModel::StatusNameRole).toString(),
                 QStringLiteral("failed"));
        // The lookup by id has to follow the move as well, or later updates would reach the wrong
        // row.
        QCOMPARE(model.indexOfId(4), 3);

        // Swapped places need a reset.
        model.setRows(rows({4, 3, 1, 9}));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(idsOf(model), (QList<qint64>{4, 3, 1, 9}));
        model.setRows({});
        QCOMPARE(model.count(), 0);
    }

    // The model holds the list it was given, not a copy of every record:
    // filled from empty, changed in place, and after rows came and went.
    void aChangeOfManyRunsIsOneReset() {
        // Every other row goes, then every other row comes back: a search
        // keystroke over a long list.
        QList<DownloadEntity> all;
        // The 200 odd ids of 400. Dropping the even ones leaves 200 separate gaps, each of which
        // would need its own removal signal.
        QList<DownloadEntity> odd;
        QList<qint64> allIds;
        for (int id = 1; id <= 400; ++id) {
            all << makeRow(id, DownloadStatus::completed);
            allIds << id;
            if (id % 2)
                odd << all.last();
        }
        DownloadListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(all);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy counted(&model, &DownloadListModel::countChanged);
        model.setRows(odd);
        QCOMPARE(model.count(), 200);
        // Id 7 is the fourth odd number, so it stands at index 3.
        QCOMPARE(model.indexOfId(7), 3);
        model.setRows(all);
        QCOMPARE(idsOf(model), allIds);
        QCOMPARE(model.indexOfId(400), 399);
        QCOMPARE(reset.count(), 2);
        // Two calls gave two resets and no row signals at all; a mix of both for one change would
        // make views do the work twice.
        QCOMPARE(removed.count() + inserted.count(), 0);
        QCOMPARE(counted.count(), 2);
        // A few runs still go row by row.
        model.setRows(all.mid(0, 10) + all.mid(20, 300));
        QCOMPARE(reset.count(), 2);
        // The list keeps ids 1 to 10 and 21 to 320, so two runs go: 11 to 20 and 321 to 400. Each
        // run is one signal, however many rows it holds.
        QCOMPARE(removed.count(), 2);
    }

    void keepsTheGivenListShared() {
        DownloadListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        const DownloadRecords first = rows({1, 2, 3});
        model.setRows(first);
        // Filling an empty model is one insertion that covers all three rows, neither a reset nor
        // three signals.
        QCOMPARE(inserted.count(), 1);
        QVERIFY(model.rows().isSharedWith(first));

        // One changed status is enough for the model to take over the new list. Patching its own
        // copy instead would show the same rows but fail the sharing check.
        DownloadRecords changed = first;
        DownloadEntity failed = changed[1];
        failed.status = DownloadStatus::failed;
        changed.replace(1, failed);
        model.setRows(changed);
        QVERIFY(model.rows().isSharedWith(changed));
        QCOMPARE(model.data(model.index(1), DownloadListModel::StatusRole).toInt(), int(DownloadStatus::failed));

        // Here rows come and go: 7 enters on top and 2 leaves. After the row signals the model
        // must again hold the given list, with id 3 found at index 2.
        const DownloadRecords moved = rows({7, 1, 3});
        model.setRows(moved);
        QVERIFY(model.rows().isSharedWith(moved));
        QCOMPARE(idsOf(model), (QList<qint64>{7, 1, 3}));
        QCOMPARE(model.indexOfId(3), 2);
    }

    // A list no view watches is taken whole; once one watches, changes are
    // told row by row again, and live progress since reaches its row.
    void aListNoViewWatchesIsTakenWhole() {
        auto registry = std::make_shared<DownloadProgressRegistry>();
        DownloadListModel model(registry);
        // The row signals have no listener at this point; the spy is on countChanged alone.
        QSignalSpy counted(&model, &DownloadListModel::countChanged);
        QList list = rows({1, 2, 3, 4, 5}, DownloadStatus::downloading);
        for (auto& row : list)
            row.totalBytes = 1000;
        registry->syncPersisted(list);
        model.setRows(list);
        // Keeps the odd ids 1, 3 and 5, so id 5 moves to index 2 and id 2 can no longer be found.
        const DownloadRecords narrowed = DownloadRecords(list).where([](const DownloadEntity& d) { return d.id % 2; });
        model.setRows(narrowed);
        QVERIFY(model.rows().isSharedWith(narrowed));
        QCOMPARE(counted.count(), 2);
        QCOMPARE(model.indexOfId(5), 2);
        QCOMPARE(model.indexOfId(2), -1);
        // Reported while the row signals have no listener. The model must not lose the update,
        // because a view attached later has to hear of it.
        registry->reportLive(3, 400, 1000, 10);

        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Row 3 moved while no one watched, row 5 moves now: both are told.
        registry->reportLive(5, 200, 1000, 10);
        QList<int> told;
        for (const auto& signal : changed)
            told << signal.at(0).value<QModelIndex>().row();
        // Sorted because the test asks which rows were told, not in which order. Indexes 1 and 2
        // are ids 3 and 5.
        std::sort(told.begin(), told.end());
        QCOMPARE(told, (QList<int>{1, 2}));
        // 400 of 1000 bytes, the report that came in before anyone was listening.
        QCOMPARE(model.data(model.index(1), DownloadListModel::ProgressRole).toDouble(), 0.4);
        // The model shows 1, 3, 5 and gets 1, 2, 4, 5. Now that it is watched, 3 leaves with one
        // removal and no reset, although the filtered list is a new one.
        model.setRows(DownloadRecords(list).where([](const DownloadEntity& d) { return d.id != 3; }));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(idsOf(model), (QList<qint64>{1, 2, 4, 5}));
        QCOMPARE(model.indexOfId(4), 2);
    }

    void liveProgressChangesOnlyItsRowsProgressRoles() {
        auto registry = std::make_shared<DownloadProgressRegistry>();
        DownloadListModel model(registry);
        QList list = rows({1, 2, 3}, DownloadStatus::downloading);
        list << makeRow(4, DownloadStatus::completed);
        for (auto& row : list)
            row.totalBytes = 1000;
        registry->syncPersisted(list);
        model.setRows(list);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // 500 of 1000 bytes gives the progress 0.5, and the last argument is read back through
        // SpeedRole.
        registry->reportLive(2, 500, 1000, 70);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 1);
        // The third argument of dataChanged lists the roles that changed. In Qt an empty list
        // means that all may have changed, so finding ProgressRole in it also rules out such a
        // blanket signal.
        const auto roles = changed[0][2].value<QList<int>>();
        QVERIFY(roles.contains(DownloadListModel::ProgressRole));
        QVERIFY(!roles.contains(DownloadListModel::StatusRole));
        QCOMPARE(model.data(model.index(1), DownloadListModel::ProgressRole).toDouble(), 0.5);
        QCOMPARE(model.data(model.index(1), DownloadListModel::SpeedRole).toLongLong(), 70);
        QCOMPARE(reset.count(), 0);

        // The same bytes again change nothing.
        registry->reportLive(2, 500, 1000, 70);
        QCOMPARE(changed.count(), 1);
    }
};

KORVEL_TEST_CLASS(DownloadListModelTest);
#include "tst_download_list_model.moc"
