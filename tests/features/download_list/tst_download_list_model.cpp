#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "support/english_translations.h"
#include "held_assembly_runner.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

DownloadListAssemblyInput inputOf(const DownloadRecords& downloads)
{
    DownloadListAssemblyInput input;
    input.downloads = downloads;
    input.groupSourcePlaylists = true;
    return input;
}

// The list's input for a downloads state, with the revision its records are of.
DownloadListAssemblyInput inputAtRevision(const DownloadsState& state)
{
    DownloadListAssemblyInput input = inputOf(state.downloads);
    input.recordRevision = DownloadRecordRevision{state.downloadsRevision, state.changedDownloadIds};
    return input;
}

// Posts, a batch, a carousel, executions' downloads and plain rows.
QList<DownloadEntity> revisionLibrary()
{
    const QString post = QStringLiteral("tiktok_post_a");
    const QString gallery = QStringLiteral("https://g/1");
    return {tiktokPart(download(1), post), tiktokPart(download(2), post), download(3),
            inPlaylist(download(4), QStringLiteral("batch_7"), 1), inPlaylist(download(5), QStringLiteral("batch_7"), 2),
            // Two images of one name, which keep their order in the list.
            galleryImage(6, gallery, QStringLiteral("6.jpg")), galleryImage(7, gallery, QStringLiteral("6.jpg")),
            download(8),
            // Two selections of one YouTube playlist, a group execution's
            // download, an item execution's download and a plain row.
            inPlaylist(download(9), QStringLiteral("yt_PLx__sel_0123456789abcdef"), 2),
            inPlaylist(download(10), QStringLiteral("yt_PLx__sel_fedcba9876543210"), 1),
            inPlaylist(download(11), QStringLiteral("batch_run"), 1), inPlaylist(download(12), QStringLiteral("batch_solo"), 1),
            // A post of one file, shown as its download's row.
            tiktokPart(download(13), QStringLiteral("tiktok_post_b"))};
}

PlaylistExecutionSession revisionExecution(const QString& id, const QString& projection, PlaylistExecutionState state)
{
    PlaylistExecutionSession session;
    session.id = id;
    session.title = id;
    session.historyProjection = projection;
    session.state = state;
    return session;
}

// What the list is given besides the downloads, by the name of a shape.
void shapeInput(DownloadListAssemblyInput& input, const QString& shape, const DownloadsState& state)
{
    if (shape == QLatin1String("ungrouped")) {
        input.groupSourcePlaylists = false;
    } else if (shape == QLatin1String("executions")) {
        input.includePlaylistExecutions = true;
        input.executions = {revisionExecution(QStringLiteral("run"), QStringLiteral("group"), PlaylistExecutionState::active),
                            revisionExecution(QStringLiteral("solo"), QStringLiteral("item"), PlaylistExecutionState::queueing),
                            revisionExecution(QStringLiteral("empty"), QStringLiteral("item"), PlaylistExecutionState::active),
                            revisionExecution(QStringLiteral("done"), QStringLiteral("group"), PlaylistExecutionState::completed)};
        PlaylistExecutionHistorySummary checking;
        checking.checkingLiveCount = 1;
        input.executionSummaries.insert(QStringLiteral("solo"), checking);
        input.allDownloads = state.downloads;
    } else if (shape == QLatin1String("playlists")) {
        input.groupSourcePlaylists = false;
        input.groupUserPlaylists = true;
        input.memberships = {{13, QStringLiteral("p1"), QStringLiteral("One"), 1}, {3, QStringLiteral("p1"), QStringLiteral("One"), 0},
                             {5, QStringLiteral("p2"), QStringLiteral("Two"), 0}, {8, QStringLiteral("p2"), QStringLiteral("Two"), 1}};
    } else if (shape == QLatin1String("session")) {
        input.includeProvisionalWork = true;
        PlaylistSession session = PlaylistSession::start(QStringLiteral("s"), QStringLiteral("Batch"), QStringLiteral("batch_7"), 4);
        session.phase = PlaylistSessionPhase::queueing;
        input.activeSession = session;
    } else if (shape == QLatin1String("deleting")) {
        input.pendingDeletionIds = {5, 9};
    }
}

// What changes besides the records at the next update, by its name.
void changeInput(DownloadListAssemblyInput& input, const QString& change)
{
    if (change == QLatin1String("session renamed")) {
        input.activeSession->title = QStringLiteral("Renamed batch");
    } else if (change == QLatin1String("session ends")) {
        input.activeSession->isActive = false;
    } else if (change == QLatin1String("deletion staged")) {
        input.pendingDeletionIds.insert(8);
    } else if (change == QLatin1String("deletion undone")) {
        input.pendingDeletionIds.remove(5);
    } else if (change == QLatin1String("playlist gains a member")) {
        input.memberships.append({7, QStringLiteral("p1"), QStringLiteral("One"), 2});
    } else if (change == QLatin1String("execution summary changes")) {
        PlaylistExecutionHistorySummary summary;
        summary.firstTitle = QStringLiteral("First of the run");
        input.executionSummaries.insert(QStringLiteral("run"), summary);
    } else if (change == QLatin1String("execution searched")) {
        input.executionSearchQuery = QStringLiteral("empty");
    } else if (change == QLatin1String("grouping off")) {
        input.groupSourcePlaylists = false;
    }
}

// Every role of every row, in order.
QList<QVariantList> rowValues(const DownloadListItemModel& model)
{
    QList<QVariantList> rows;
    const QList<int> roles = model.roleNames().keys();
    for (int i = 0; i < model.rowCount(); ++i) {
        QVariantList values;
        for (const int role : roles)
            values << model.data(model.index(i), role);
        rows << values;
    }
    return rows;
}

QStringList identities(const DownloadListItemModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.identityAt(i);
    return out;
}

// The rows of `model` are those of a list assembled afresh from `input`.
void compareWithFresh(const DownloadListItemModel& model, const DownloadListAssemblyInput& input,
                      const std::shared_ptr<DownloadProgressRegistry>& registry)
{
    DownloadListItemModel fresh(registry);
    fresh.setInput(input, {}, {});
    QCOMPARE(identities(model), identities(fresh));
    QVERIFY(model.items() == fresh.items());
    QCOMPARE(rowValues(model), rowValues(fresh));
    for (int row = 0; row < fresh.rowCount(); ++row)
        QCOMPARE(model.indexOfIdentity(fresh.identityAt(row)), row);
}

} // namespace

class DownloadListModelTest : public QObject {
    Q_OBJECT

    std::shared_ptr<DownloadProgressRegistry> m_registry;
    std::unique_ptr<DownloadListItemModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private Q_SLOTS:
    void init()
    {
        m_registry = std::make_shared<DownloadProgressRegistry>();
        m_model = std::make_unique<DownloadListItemModel>(m_registry);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        m_tester.reset();
        m_model.reset();
    }

    void structuralChangesNeverReset()
    {
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(m_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(m_model.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);

        m_model->setInput(inputOf({download(1), download(2), download(3)}), {}, {});
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(identities(*m_model), (QStringList{"download_1", "download_2", "download_3"}));

        // One row in the middle goes, one new row comes on top, one row changes.
        m_model->setInput(inputOf({download(4), download(1), download(3, DownloadStatus::failed)}), {}, {});
        QCOMPARE(identities(*m_model), (QStringList{"download_4", "download_1", "download_3"}));
        QCOMPARE(removes.count(), 1);
        QCOMPARE(inserts.count(), 2);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.last().at(0).toModelIndex().row(), 2);

        // Kept rows that swap places: one layout change.
        m_model->setInput(inputOf({download(3, DownloadStatus::failed), download(1), download(4)}), {}, {});
        QCOMPARE(identities(*m_model), (QStringList{"download_3", "download_1", "download_4"}));
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(resets.count(), 0);

        // The same input again changes nothing.
        const int before = changes.count();
        m_model->setInput(inputOf({download(3, DownloadStatus::failed), download(1), download(4)}), {}, {});
        QCOMPARE(changes.count(), before);
    }

    // Search keys over a long list, each a change of many runs, with the
    // view's sight at the top, further down or past the end: no reset, the
    // rows equal a fresh list's, a read row's look included, and the rows
    // in sight that a key keeps keep their indexes, as a view's items do.
    void searchKeysOfManyRunsKeepTheRowsInSight_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("sight");
        QTest::addColumn<qint64>("changed"); // a download that changes with the last key, if any
        QTest::newRow("narrowing at the top") << QStringList{"3", "37"} << 0 << qint64(0);
        QTest::newRow("widening at the top") << QStringList{"37", "3"} << 0 << qint64(0);
        QTest::newRow("narrowing further down") << QStringList{"3", "37"} << 300 << qint64(0);
        QTest::newRow("cleared further down") << QStringList{"3", ""} << 300 << qint64(0);
        QTest::newRow("sight past the end") << QStringList{"3", "37", ""} << 5000 << qint64(0);
        QTest::newRow("a row in sight changes as the search clears") << QStringList{"3", ""} << 0 << qint64(993);
        QTest::newRow("a row out of sight changes as the search clears") << QStringList{"3", ""} << 0 << qint64(13);
    }
    void searchKeysOfManyRunsKeepTheRowsInSight()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, sight);
        QFETCH(qint64, changed);
        const auto matching = [](const QString& key, qint64 changedId) {
            QList<DownloadEntity> rows;
            for (qint64 id = 1000; id > 0; --id) {
                if (QString::number(id).contains(key))
                    rows << download(id, id == changedId ? DownloadStatus::failed : DownloadStatus::completed);
            }
            return rows;
        };
        m_model->setInput(inputOf(matching(QString(), 0)), {}, {});
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        for (int k = 0; k < keys.size(); ++k) {
            const int top = std::min(sight, m_model->rowCount() - 1);
            m_model->setRowsInSight(top, top + 10);
            QList<QPersistentModelIndex> held;
            for (int row = top; row <= top + 10 && row < m_model->rowCount(); ++row) {
                held << QPersistentModelIndex(m_model->index(row));
                m_model->data(held.last(), DownloadListItemModel::StatusTextRole);
            }
            const QStringList heldIdentities = [&] {
                QStringList out;
                for (const QPersistentModelIndex& index : held)
                    out << m_model->identityAt(index.row());
                return out;
            }();
            const QList<DownloadEntity> rows = matching(keys[k], k + 1 == keys.size() ? changed : 0);
            m_model->setInput(inputOf(rows), {}, {});
            DownloadListItemModel fresh(m_registry);
            fresh.setInput(inputOf(rows), {}, {});
            QCOMPARE(identities(*m_model), identities(fresh));
            for (int i = 0; i < held.size(); ++i) {
                const int at = m_model->indexOfIdentity(heldIdentities[i]);
                if (at >= 0)
                    QCOMPARE(held[i].row(), at);
            }
            QCOMPARE(rowValues(*m_model), rowValues(fresh));
            for (int row = 0; row < fresh.rowCount(); ++row)
                QCOMPARE(m_model->indexOfIdentity(fresh.identityAt(row)), row);
        }
        QCOMPARE(resets.count(), 0);
        // A row kept in sight that changed is told so.
        const bool changedInSight = changed == 993;
        const int changedRow = m_model->indexOfIdentity(QStringLiteral("download_%1").arg(changed));
        const bool told = std::any_of(changes.cbegin(), changes.cend(), [&](const QList<QVariant>& signal) {
            return signal.at(0).toModelIndex().row() <= changedRow && changedRow <= signal.at(1).toModelIndex().row();
        });
        QCOMPARE(told, changedInSight);
    }

    // Rows in sight that a key replaces with finished downloads stay, each
    // the row of the one replacing it and told so: a view keeps their items.
    // A row kept stays its own, and a running download's row goes or comes
    // rather than replacing one. Every row answers as a fresh list's.
    void rowsInSightAKeyReplacesStay_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("sight");
        QTest::addColumn<qint64>("running"); // a download that runs, if any
        QTest::addColumn<int>("staying");    // of the 11 rows in sight
        // A view at its top keeps no row in place: every row in sight is
        // replaced, kept ones by the rows that come before them.
        QTest::newRow("narrowing at the top") << "3" << "37" << 0 << qint64(0) << 11;
        QTest::newRow("widening at the top") << "37" << "3" << 0 << qint64(0) << 11;
        QTest::newRow("another key at the top") << "3" << "4" << 0 << qint64(0) << 11;
        // Further down the rows kept in sight stay where they are, and the
        // rows between them take those that come between them.
        QTest::newRow("another key further down") << "3" << "4" << 300 << qint64(0) << 10;
        // A running row neither replaces another nor is replaced.
        QTest::newRow("a running row goes") << "3" << "4" << 0 << qint64(9983) << 10;
        QTest::newRow("a running row comes") << "3" << "4" << 0 << qint64(9948) << 11;
    }
    void rowsInSightAKeyReplacesStay()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, sight);
        QFETCH(qint64, running);
        QFETCH(int, staying);
        const auto matching = [running](const QString& key) {
            QList<DownloadEntity> rows;
            for (qint64 id = 10000; id > 0; --id) {
                if (QString::number(id).contains(key))
                    rows << download(id, id == running ? DownloadStatus::downloading : DownloadStatus::completed);
            }
            return inputOf(rows);
        };
        const QString runningIdentity = QStringLiteral("download_%1").arg(running);
        m_model->setInput(matching(from), {}, {});
        m_model->setRowsInSight(sight, sight + 10);
        QList<QPersistentModelIndex> held;
        QStringList heldIdentities;
        for (int row = sight; row <= sight + 10; ++row) {
            held << QPersistentModelIndex(m_model->index(row));
            heldIdentities << m_model->identityAt(row);
            m_model->data(held.last(), DownloadListItemModel::RowRole);
        }
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        m_model->setInput(matching(to), {}, {});
        QCOMPARE(resets.count(), 0);
        compareWithFresh(*m_model, matching(to), m_registry);
        const auto told = [&changes](int row) {
            return std::any_of(changes.cbegin(), changes.cend(), [row](const QList<QVariant>& signal) {
                return signal.at(0).toModelIndex().row() <= row && row <= signal.at(1).toModelIndex().row();
            });
        };
        int stayed = 0;
        for (int i = 0; i < held.size(); ++i) {
            if (!held[i].isValid())
                continue;
            ++stayed;
            const QString now = m_model->identityAt(held[i].row());
            if (now == heldIdentities[i])
                continue;
            QCOMPARE(m_model->indexOfIdentity(heldIdentities[i]), -1);
            QVERIFY(told(held[i].row()));
            QVERIFY(now != runningIdentity && heldIdentities[i] != runningIdentity);
        }
        QCOMPARE(stayed, staying);
    }

    // Rows a view read, or did not, before keys moved them: at their new
    // places every row answers its roles as a fresh list's and is found by
    // its identity, and a running download's row follows its progress,
    // whether the rows that left are kept for the library or forgotten.
    void rowsMovedByKeysAnswerAtTheirPlaces_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("readEvery"); // rows read before each key: every nth, none for 0
        QTest::addColumn<bool>("keepsLeft");
        const QList<std::pair<const char*, QStringList>> keys{
            {"narrow, widen", {"3", "37", "3", ""}}, {"deep narrowing", {"9", "99", "999", ""}},
            {"back and forth", {"37", "", "37", ""}}};
        for (const auto& [name, typed] : keys) {
            for (const int every : {0, 1, 7}) {
                for (const bool keeps : {false, true})
                    QTest::addRow("%s, read every %d, %s", name, every, keeps ? "kept" : "forgotten")
                        << typed << every << keeps;
            }
        }
    }
    void rowsMovedByKeysAnswerAtTheirPlaces()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, readEvery);
        QFETCH(bool, keepsLeft);
        QList<DownloadEntity> library;
        for (qint64 id = 1000; id > 0; --id) {
            DownloadEntity row = download(id, id % 101 == 0 ? DownloadStatus::downloading : DownloadStatus::completed);
            row.totalBytes = 1000;
            library << row;
        }
        m_registry->syncPersisted(library);
        const auto matching = [&](const QString& key) {
            DownloadListAssemblyInput input = inputOf(DownloadRecords(library).where(
                [&key](const DownloadEntity& d) { return QString::number(d.id).contains(key); }));
            if (keepsLeft)
                input.allDownloads = library;
            return input;
        };
        m_model->setRowsInSight(0, 10);
        for (const QString& key : QStringList{QString()} + keys) {
            for (int row = 0; readEvery > 0 && row < m_model->rowCount(); row += readEvery)
                m_model->data(m_model->index(row), DownloadListItemModel::TitleRole);
            m_model->setInput(matching(key), {}, {});
        }
        // The running download 909 reports after the last key, read or not.
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        m_registry->reportLive(909, 500, 1000, 10);
        const int running = m_model->indexOfIdentity(QStringLiteral("download_909"));
        QVERIFY(running >= 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), running);
        QCOMPARE(m_model->data(m_model->index(running), DownloadListItemModel::ProgressRole).toDouble(), 0.5);
        compareWithFresh(*m_model, matching(keys.last()), m_registry);
    }

    // What changes while a key's match runs (the theme, a recovery attempt,
    // a running download's progress) shows on the rows the match brings,
    // as on a fresh list's.
    void aChangeDuringAMatchShowsOnItsRows_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"theme", "recovery attempt", "progress"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void aChangeDuringAMatchShowsOnItsRows()
    {
        QFETCH(QString, change);
        QList<DownloadEntity> library;
        for (qint64 id = 400; id > 0; --id) {
            DownloadEntity row = download(id, id % 50 == 0 ? DownloadStatus::downloading : DownloadStatus::completed);
            row.totalBytes = 1000;
            library << row;
        }
        m_registry->syncPersisted(library);
        const auto matching = [&library](const QString& key) {
            return inputOf(DownloadRecords(library).where(
                [&key](const DownloadEntity& d) { return QString::number(d.id).contains(key); }));
        };
        auto runner = std::make_shared<HeldAssemblyRunner>();
        DownloadListItemModel model(m_registry, Brand::korvel, runner);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy settled(&model, &DownloadListItemModel::itemsSettled);
        model.setInput(matching(QString()), {}, {});
        runner->finishOldest();
        QTRY_COMPARE(settled.count(), 1);
        model.setInput(matching(QStringLiteral("5")), {}, {});
        DownloadListItemModel fresh(m_registry);
        const auto changeBoth = [&](const auto& make) {
            make(model);
            make(fresh);
        };
        if (change == QLatin1String("theme"))
            changeBoth([](DownloadListItemModel& m) { m.setDark(true); });
        else if (change == QLatin1String("recovery attempt"))
            changeBoth([](DownloadListItemModel& m) { m.setRecoveryAttempts({{350, 2}}); });
        else
            m_registry->reportLive(250, 700, 1000, 10);
        const qsizetype redrawn = settled.count();
        runner->finishOldest();
        QTRY_COMPARE(settled.count(), redrawn + 1);
        fresh.setInput(matching(QStringLiteral("5")), {}, {});
        QCOMPARE(identities(model), identities(fresh));
        QCOMPARE(rowValues(model), rowValues(fresh));
        for (int row = 0; row < fresh.rowCount(); ++row)
            QCOMPARE(model.indexOfIdentity(fresh.identityAt(row)), row);
    }

    // Kept rows that change places in a change of many runs, as a new sort
    // order makes: one reset of the same rows.
    void aReorderOfManyRunsIsOneResetOfTheSameRows()
    {
        QList<DownloadEntity> all;
        QList<DownloadEntity> reordered;
        for (qint64 id = 1; id <= 300; ++id) {
            all << download(id);
            if (id % 2)
                reordered.prepend(all.last());
        }
        m_model->setInput(inputOf(all), {}, {});
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        m_model->setInput(inputOf(reordered), {}, {});
        DownloadListItemModel fresh(m_registry);
        fresh.setInput(inputOf(reordered), {}, {});
        QCOMPARE(identities(*m_model), identities(fresh));
        QCOMPARE(rowValues(*m_model), rowValues(fresh));
        QCOMPARE(resets.count(), 1);
    }

    // A search hides every other download and then clears, as the home list
    // is fed: the state's downloads whole beside the shown ones, at the
    // state's revisions. While hidden, a row's download or its file may
    // change; back in the list it shows what a fresh list shows.
    void aRowBackFromASearchShowsWhatChangedWhileAway_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("change");
        for (const int count : {10, 300}) {
            for (const char* change : {"nothing", "its download, a revision ago", "its file went missing"})
                QTest::addRow("%d rows, %s", count, change) << count << QString::fromLatin1(change);
        }
    }
    void aRowBackFromASearchShowsWhatChangedWhileAway()
    {
        QFETCH(int, count);
        QFETCH(QString, change);
        const auto fed = [](const DownloadsState& state, bool searched) {
            DownloadListAssemblyInput input = inputAtRevision(state);
            input.allDownloads = state.downloads;
            if (searched)
                input.downloads = state.downloads.where([](const DownloadEntity& d) { return d.id % 2 == 1; });
            return input;
        };
        QList<DownloadEntity> all;
        for (qint64 id = 1; id <= count; ++id)
            all << download(id);
        DownloadsState state = DownloadsState().copyWith({.downloads = all});
        m_model->setInput(fed(state, false), {}, {});
        m_model->setInput(fed(state, true), {}, {});
        QCOMPARE(m_model->indexOfIdentity(QStringLiteral("download_4")), -1);
        QSet<qint64> missing;
        if (change == QLatin1String("its download, a revision ago")) {
            all[3] = download(4, DownloadStatus::failed);
            state = state.copyWith({.downloads = all});
            m_model->setInput(fed(state, true), {}, {});
            // The next revision names no change.
            state = state.copyWith({.downloads = QList<DownloadEntity>(all)});
        } else if (change == QLatin1String("its file went missing")) {
            missing = {4};
            m_model->setInput(fed(state, true), {}, missing);
        }
        m_model->setInput(fed(state, false), {}, missing);
        DownloadListItemModel fresh(m_registry);
        fresh.setInput(fed(state, false), {}, missing);
        QCOMPARE(identities(*m_model), identities(fresh));
        QVERIFY(m_model->items() == fresh.items());
        QCOMPARE(rowValues(*m_model), rowValues(fresh));
        for (int row = 0; row < fresh.rowCount(); ++row)
            QCOMPARE(m_model->indexOfIdentity(fresh.identityAt(row)), row);
    }

    void progressTickChangesOneRowsProgressRoles()
    {
        DownloadEntity running = download(2, DownloadStatus::downloading);
        running.totalBytes = 1000;
        m_model->setInput(inputOf({download(1), running, download(3, DownloadStatus::queued)}), {}, {});
        m_registry->syncPersisted({download(1), running, download(3, DownloadStatus::queued)});
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(m_model.get(), &QAbstractItemModel::rowsInserted);
        m_registry->reportLive(2, 420, 1000, 50);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changes.first().at(1).toModelIndex().row(), 1);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), DownloadListItemModel::progressRoles());
        QCOMPARE(m_model->data(m_model->index(1), DownloadListItemModel::ProgressRole).toDouble(), 0.42);
        QCOMPARE(m_model->data(m_model->index(1), DownloadListItemModel::StatusTextRole).toString(),
                 QStringLiteral("downloadStatus.active · 42%"));
        QCOMPARE(inserts.count(), 0);
        // The row keeps its place for lookups, read before the tick or not.
        const QString identity = m_model->identityAt(1);
        QCOMPARE(m_model->indexOfIdentity(identity), 1);
        m_registry->reportLive(2, 840, 1000, 50);
        QCOMPARE(m_model->indexOfIdentity(identity), 1);
        QCOMPARE(m_model->data(m_model->index(1), DownloadListItemModel::ProgressRole).toDouble(), 0.84);
    }

    // A download that arrives above a running one, and one that starts
    // running, as the assembler patches them in: each report tells the
    // running row at its new place.
    void progressFollowsRowsThroughAPatch()
    {
        const auto live = [](qint64 id) {
            DownloadEntity row = download(id, DownloadStatus::downloading);
            row.totalBytes = 1000;
            return row;
        };
        DownloadsState state = DownloadsState().copyWith({.downloads = QList<DownloadEntity>{download(1), live(2), download(3)}});
        m_model->setInput(inputAtRevision(state), {}, {});
        state = state.copyWith({.downloads = QList<DownloadEntity>{download(4), download(1), live(2), live(3)}});
        m_registry->syncPersisted(state.downloads.toList());
        m_model->setInput(inputAtRevision(state), {}, {});
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        for (const auto& [id, row] : {std::pair<qint64, int>{2, 2}, std::pair<qint64, int>{3, 3}}) {
            m_registry->reportLive(id, 500, 1000, 10);
            QCOMPARE(changes.count(), 1);
            QCOMPARE(changes.takeFirst().at(0).toModelIndex().row(), row);
            QCOMPARE(m_model->data(m_model->index(row), DownloadListItemModel::ProgressRole).toDouble(), 0.5);
        }
        compareWithFresh(*m_model, inputOf(state.downloads), m_registry);
    }

    // A running 403 recovery names its attempt on an active download's card
    // only; only rows whose label changes are told, with that one role.
    void recoveryAttemptChangesOnlyItsRow()
    {
        const EnglishTranslations english;
        const QList<DownloadEntity> rows = {download(1, DownloadStatus::downloading), download(2, DownloadStatus::downloading),
                                            download(3, DownloadStatus::failed)};
        m_model->setInput(inputOf(rows), {}, {});
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        const auto label = [this](int row) {
            return m_model->data(m_model->index(row), DownloadListItemModel::RecoveryLabelRole).toString();
        };

        m_model->setRecoveryAttempts({{2, 1}, {3, 2}});
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{DownloadListItemModel::RecoveryLabelRole});
        QCOMPARE(label(1), QStringLiteral("Retrying 1/3"));
        QVERIFY(label(2).isEmpty()); // failed: no longer active

        m_model->setRecoveryAttempts({{2, 1}, {3, 2}});
        QCOMPARE(changes.count(), 1);

        // The next attempt, then the recovery ends.
        m_model->setRecoveryAttempts({{2, 2}});
        QCOMPARE(changes.count(), 2);
        QCOMPARE(label(1), QStringLiteral("Retrying 2/3"));
        m_model->setRecoveryAttempts({});
        QCOMPARE(changes.count(), 3);
        QVERIFY(label(1).isEmpty());

        // A structural change keeps a running recovery's label.
        m_model->setRecoveryAttempts({{1, 3}});
        m_model->setInput(inputOf({download(4), rows[0], rows[1]}), {}, {});
        QCOMPARE(label(1), QStringLiteral("Retrying 3/3"));
    }

    // The grid's provisional card puts a non-blank uploader before the phase.
    void provisionalCardMetadata()
    {
        const EnglishTranslations english;
        DownloadListAssemblyInput input;
        input.includeProvisionalWork = true;
        input.extraction.phase = ExtractionProvisionalPhase::extracting;
        input.extraction.requestUrl = QStringLiteral("https://www.youtube.com/watch?v=abc");
        const auto metadata = [this] {
            return m_model->data(m_model->index(0), DownloadListItemModel::ProvisionalRole)
                .value<ProvisionalWorkValues>()
                .metadata;
        };
        input.extraction.uploader = QStringLiteral("  ");
        m_model->setInput(input, {}, {});
        const QString phase = metadata();
        QVERIFY(!phase.isEmpty());
        input.extraction.uploader = QStringLiteral(" Rick ");
        m_model->setInput(input, {}, {});
        QCOMPARE(metadata(), QStringLiteral("Rick · ") + phase);
    }

    void groupRowFollowsItsMembers()
    {
        DownloadEntity a = tiktokPart(download(1, DownloadStatus::downloading), QStringLiteral("tiktok_post_x"));
        DownloadEntity b = tiktokPart(download(2, DownloadStatus::downloading), QStringLiteral("tiktok_post_x"));
        a.totalBytes = 100;
        b.totalBytes = 100;
        m_model->setInput(inputOf({a, b}), {}, {});
        QCOMPARE(identities(*m_model), QStringList{"group_tiktokPost_tiktok_post_x"});
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        m_registry->reportLive(2, 100, 100, 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_model->data(m_model->index(0), DownloadListItemModel::ProgressRole).toDouble(), 0.5);
        // The group's own card carries the progress too, and is told.
        QVERIFY(changes.first().at(2).value<QList<int>>().contains(DownloadListItemModel::GroupCardRole));
        QCOMPARE(m_model->data(m_model->index(0), DownloadListItemModel::GroupCardRole).value<GroupCardValues>().progress,
                 0.5);
    }

    void executionRowFollowsItsDownloadsProgress()
    {
        PlaylistExecutionSession session;
        session.id = QStringLiteral("run1");
        session.state = PlaylistExecutionState::active;
        DownloadEntity a = download(1, DownloadStatus::downloading);
        DownloadEntity b = download(2, DownloadStatus::downloading);
        for (DownloadEntity* d : {&a, &b}) {
            d->playlistId = session.downloadGroupId();
            d->totalBytes = 100;
        }
        DownloadListAssemblyInput input = inputOf({a, b, download(3)});
        input.includePlaylistExecutions = true;
        input.executions = {session};
        m_model->setInput(input, {}, {});
        m_registry->syncPersisted({a, b, download(3)});
        const int row = m_model->indexOfIdentity(QStringLiteral("execution_run1"));
        QVERIFY(row >= 0);
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        // Each report changes the execution row once, and only that row.
        m_registry->reportLive(1, 50, 100, 1);
        m_registry->reportLive(2, 100, 100, 1);
        QCOMPARE(changes.count(), 2);
        for (const auto& change : changes)
            QCOMPARE(change.at(0).toModelIndex().row(), row);
        QCOMPARE(m_model->data(m_model->index(row), DownloadListItemModel::ProgressRole).toDouble(), 0.75);
        m_registry->reportLive(2, 100, 100, 1);
        QCOMPARE(changes.count(), 2);
    }

    // A row edited in place, with no row coming or going, still follows the
    // progress of a download that starts running.
    void rowChangedInPlaceFollowsItsProgress()
    {
        DownloadsState state = DownloadsState().copyWith({.downloads = QList<DownloadEntity>{download(1), download(2)}});
        m_model->setInput(inputAtRevision(state), {}, {});
        DownloadEntity running = download(2, DownloadStatus::downloading);
        running.totalBytes = 100;
        state = state.copyWith({.downloads = QList<DownloadEntity>{download(1), running}});
        m_model->setInput(inputAtRevision(state), {}, {});
        m_registry->syncPersisted(state.downloads);
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        m_registry->reportLive(2, 50, 100, 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(m_model->data(m_model->index(1), DownloadListItemModel::ProgressRole).toDouble(), 0.5);
    }

    void itemsFollowRowsThroughReorderAndInsertion()
    {
        m_model->setInput(inputOf({download(1), download(2), download(3), download(4)}), {}, {});
        // Kept rows reversed, new rows on top, in the middle and at the end.
        m_model->setInput(inputOf({download(5), download(4), download(3), download(6), download(2), download(1),
                                   download(7, DownloadStatus::failed)}),
                          {}, {});
        const QStringList expected{"download_5", "download_4", "download_3", "download_6",
                                   "download_2", "download_1", "download_7"};
        QCOMPARE(identities(*m_model), expected);
        QCOMPARE(m_model->items().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(DownloadListItems::identity(m_model->items()[i]), expected[i]);
            QCOMPARE(QStringLiteral("download_%1").arg(m_model->downloadAt(i)->id), expected[i]);
        }
        // A row that only changes status keeps its place and changes in place.
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        m_model->setInput(inputOf({download(5), download(4), download(3, DownloadStatus::failed), download(6),
                                   download(2), download(1), download(7, DownloadStatus::failed)}),
                          {}, {});
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 2);
        QVERIFY(m_model->downloadAt(2)->status == DownloadStatus::failed);
    }

    // Downloads kept from the last assembly keep their group keys: a change
    // of a field a key is made from must still move the download.
    void changedDownloadMovesBetweenGroups_data()
    {
        QTest::addColumn<DownloadEntity>("changed");
        QTest::addColumn<QStringList>("expected");
        const DownloadEntity plain = download(3);
        QTest::newRow("joins a TikTok post")
            << tiktokPart(plain, QStringLiteral("tiktok_post_a"))
            << QStringList{"group_tiktokPost_tiktok_post_a", "download_2", "download_5"};
        QTest::newRow("joins a batch")
            << inPlaylist(plain, QStringLiteral("batch_7"), 1)
            << QStringList{"group_tiktokPost_tiktok_post_a", "group_batch_batch_7", "download_2", "download_5"};
        QTest::newRow("joins a carousel")
            << galleryImage(3, QStringLiteral("https://g/1"), QStringLiteral("3.jpg"))
            << QStringList{"group_tiktokPost_tiktok_post_a", "group_imageCarousel_https://g/1", "download_2"};
        QTest::newRow("unchanged")
            << plain << QStringList{"group_tiktokPost_tiktok_post_a", "download_3", "download_2", "download_5"};
    }
    void changedDownloadMovesBetweenGroups()
    {
        QFETCH(DownloadEntity, changed);
        QFETCH(QStringList, expected);
        const DownloadEntity post = tiktokPart(download(1), QStringLiteral("tiktok_post_a"));
        const DownloadEntity batch = inPlaylist(download(2), QStringLiteral("batch_7"), 2);
        const DownloadEntity image = galleryImage(5, QStringLiteral("https://g/1"), QStringLiteral("5.jpg"));
        m_model->setInput(inputOf({post, download(3), batch, image}), {}, {});
        QCOMPARE(identities(*m_model), (QStringList{"download_1", "download_3", "group_batch_batch_7", "download_5"}));
        // Next: the post gains a part, the batch loses its member, and the third download changes.
        const DownloadEntity postPart = tiktokPart(download(4), QStringLiteral("tiktok_post_a"));
        const DownloadEntity unbatched = inPlaylist(batch, QString(), std::nullopt);
        m_model->setInput(inputOf({post, changed, postPart, unbatched, image}), {}, {});
        QCOMPARE(identities(*m_model), expected);
        QCOMPARE(m_model->items().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(DownloadListItems::identity(m_model->items()[i]), expected[i]);
    }

    // A list given the revision of its records, which trusts the records of
    // downloads the state did not change and regroups only what a change
    // touches, shows what a list given the same records afresh shows: for
    // every change, with groups, without, with executions, user playlists,
    // a running batch and staged deletions.
    void updateFromARevisionEqualsAFreshList_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QList<DownloadEntity>>("next");
        QTest::addColumn<QList<qint64>>("changed");
        QTest::addColumn<bool>("skipsARevision");
        QTest::addColumn<QString>("alsoChanges");
        const QList<DownloadEntity> base = revisionLibrary();
        const auto with = [&base](int at, const DownloadEntity& row) {
            QList<DownloadEntity> rows = base;
            rows[at] = row;
            return rows;
        };
        DownloadEntity retitled = base[4];
        retitled.title = QStringLiteral("Renamed");
        QList<DownloadEntity> swapped = base;
        swapped.swapItemsAt(2, 7);
        QList<DownloadEntity> withoutFour = base;
        withoutFour.removeAt(3);
        QList<DownloadEntity> reversed(base.crbegin(), base.crend());
        QList<DownloadEntity> movedUp = base;
        movedUp.move(11, 0);
        QList<DownloadEntity> withoutGroup = base;
        withoutGroup.removeAt(4);
        withoutGroup.removeAt(3);
        QList<DownloadEntity> listedTwice = base;
        listedTwice.insert(5, base[0]);
        DownloadEntity renumbered = base[8];
        renumbered.playlistIndex = 0;
        DownloadEntity ownedFails = base[10];
        ownedFails.status = DownloadStatus::failed;

        struct Change {
            const char* name;
            QList<DownloadEntity> next;
            QList<qint64> changed;
            bool skipsARevision = false;
        };
        const QList<Change> changes{
            {"status of a plain row", with(2, download(3, DownloadStatus::failed)), {3}},
            {"title of a batch member", with(4, retitled), {5}},
            {"new row on top", QList<DownloadEntity>{download(20)} + base, {20}},
            {"new batch member on top", QList<DownloadEntity>{inPlaylist(download(20), QStringLiteral("batch_7"), 0)} + base, {20}},
            {"new execution download on top", QList<DownloadEntity>{inPlaylist(download(20), QStringLiteral("batch_run"), 2)} + base, {20}},
            {"row removed", withoutFour, {}},
            {"group removed", withoutGroup, {}},
            {"rows swap", swapped, {}},
            {"rows reversed", reversed, {}},
            {"a row moves up alone", movedUp, {}},
            {"joins a post", with(2, tiktokPart(download(3), QStringLiteral("tiktok_post_a"))), {3}},
            {"joins a post of one below it", with(7, tiktokPart(download(8), QStringLiteral("tiktok_post_b"))), {8}},
            {"leaves a carousel", with(6, galleryImage(7, QStringLiteral("https://g/1"), QStringLiteral("7.mp4"))), {7}},
            {"joins a playlist selection", with(2, inPlaylist(download(3), QStringLiteral("yt_PLx__sel_0123456789abcdef"), 3)), {3}},
            {"moves within its playlist", with(8, renumbered), {9}},
            {"leaves an execution", with(10, download(11)), {11}},
            {"an execution's download fails", with(10, ownedFails), {11}},
            {"listed twice", listedTwice, {}},
            {"unchanged copy", base, {}},
            // The list missed the revision that made the change: the state's
            // changed downloads no longer tell it what differs from its records.
            {"missed revision", with(2, download(3, DownloadStatus::failed)), {}, true},
        };
        const QStringList shapes{"grouped", "ungrouped", "executions", "playlists", "session", "deleting"};
        for (const QString& shape : shapes) {
            for (const Change& change : changes) {
                QTest::addRow("%s, %s", qPrintable(shape), change.name)
                    << shape << change.next << change.changed << change.skipsARevision << QString();
            }
        }
        // Items kept from the last update must not outlive a change of what
        // they were made with besides the records.
        const QList<std::pair<QString, QString>> alongside{
            {"session", "session renamed"},      {"session", "session ends"},
            {"deleting", "deletion staged"},     {"deleting", "deletion undone"},
            {"playlists", "playlist gains a member"}, {"executions", "execution summary changes"},
            {"executions", "execution searched"}, {"grouped", "grouping off"}};
        for (const auto& [shape, also] : alongside) {
            QTest::addRow("%s, status of a plain row and %s", qPrintable(shape), qPrintable(also))
                << shape << with(2, download(3, DownloadStatus::failed)) << QList<qint64>{3} << false << also;
        }
    }
    void updateFromARevisionEqualsAFreshList()
    {
        QFETCH(QString, shape);
        QFETCH(QList<DownloadEntity>, next);
        QFETCH(QList<qint64>, changed);
        QFETCH(bool, skipsARevision);
        QFETCH(QString, alsoChanges);
        QString also;
        const auto shaped = [&shape, &also](const DownloadsState& state, bool withRevision) {
            DownloadListAssemblyInput input = withRevision ? inputAtRevision(state) : inputOf(state.downloads);
            shapeInput(input, shape, state);
            changeInput(input, also);
            return input;
        };
        const auto sameAsFresh = [&](const DownloadsState& state) {
            m_model->setInput(shaped(state, true), {}, {});
            DownloadListItemModel fresh(m_registry);
            fresh.setInput(shaped(state, false), {}, {});
            QCOMPARE(identities(*m_model), identities(fresh));
            QVERIFY(m_model->items() == fresh.items());
            QCOMPARE(rowValues(*m_model), rowValues(fresh));
            for (int row = 0; row < fresh.rowCount(); ++row)
                QCOMPARE(m_model->indexOfIdentity(fresh.identityAt(row)), row);
        };
        DownloadsState state = DownloadsState().copyWith({.downloads = revisionLibrary()});
        m_model->setInput(shaped(state, true), {}, {});
        also = alsoChanges;
        if (skipsARevision)
            state = state.copyWith({.downloads = next});
        QList<DownloadEntity> copy = next;
        copy.detach();
        state = state.copyWith({.downloads = copy});
        QList<qint64> named(state.changedDownloadIds.cbegin(), state.changedDownloadIds.cend());
        std::sort(named.begin(), named.end());
        QCOMPARE(named, changed);
        sameAsFresh(state);
        if (QTest::currentTestFailed())
            return;
        // And back: an update that starts from the items of an update.
        state = state.copyWith({.downloads = revisionLibrary()});
        sameAsFresh(state);
    }

    // Flags that move alone (a row waits for a slot, a file goes missing or
    // is found again, a group's member does) leave every row, read or not,
    // with the identity and the values a list given the same flags afresh
    // shows; the rows whose values moved are told, and no row comes, goes
    // or moves.
    void aChangeOfFlagsAloneEqualsAFreshList_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QList<qint64>>("waitingBefore");
        QTest::addColumn<QList<qint64>>("missingBefore");
        QTest::addColumn<QList<qint64>>("waitingAfter");
        QTest::addColumn<QList<qint64>>("missingAfter");
        struct Change {
            const char* name;
            QList<qint64> waitingBefore, missingBefore, waitingAfter, missingAfter;
        };
        // 3 and 8 are plain rows, 4 and 5 a batch's, 11 an execution's, 30
        // a queued and 31 a failed row.
        const QList<Change> changes{
            {"a plain row's file goes missing", {}, {}, {}, {3}},
            {"a group member's file goes missing", {}, {}, {}, {4}},
            {"a file is found again", {}, {3, 4}, {}, {4}},
            {"a failed row waits for a slot", {}, {}, {31}, {}},
            {"a failed row stops waiting", {31}, {}, {}, {}},
            {"both move on many rows", {30}, {3, 5}, {31}, {8, 5, 11, 13}},
        };
        const QStringList shapes{"grouped", "ungrouped", "executions", "playlists", "session", "deleting"};
        for (const QString& shape : shapes) {
            for (const Change& c : changes) {
                QTest::addRow("%s, %s", qPrintable(shape), c.name)
                    << shape << c.waitingBefore << c.missingBefore << c.waitingAfter << c.missingAfter;
            }
        }
    }
    void aChangeOfFlagsAloneEqualsAFreshList()
    {
        QFETCH(QString, shape);
        QFETCH(QList<qint64>, waitingBefore);
        QFETCH(QList<qint64>, missingBefore);
        QFETCH(QList<qint64>, waitingAfter);
        QFETCH(QList<qint64>, missingAfter);
        const auto set = [](const QList<qint64>& ids) { return QSet<qint64>(ids.cbegin(), ids.cend()); };
        const DownloadsState state = DownloadsState().copyWith(
            {.downloads = revisionLibrary() + QList<DownloadEntity>{download(30, DownloadStatus::queued),
                                                                    download(31, DownloadStatus::failed)}});
        DownloadListAssemblyInput input = inputAtRevision(state);
        shapeInput(input, shape, state);
        m_model->setInput(input, set(waitingBefore), set(missingBefore));
        // Every row read, so each holds what it showed.
        const QList<QVariantList> before = rowValues(*m_model);
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(m_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(m_model.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        m_model->setInput(input, set(waitingAfter), set(missingAfter));

        DownloadListItemModel fresh(m_registry);
        fresh.setInput(input, set(waitingAfter), set(missingAfter));
        QCOMPARE(identities(*m_model), identities(fresh));
        QVERIFY(m_model->items() == fresh.items());
        const QList<QVariantList> after = rowValues(fresh);
        QCOMPARE(rowValues(*m_model), after);
        QCOMPARE(inserts.count() + removes.count() + layouts.count() + resets.count(), 0);
        QVERIFY2(before != after, "the flags moved nothing the rows show");
        const auto told = [&changes](int row) {
            return std::any_of(changes.cbegin(), changes.cend(), [row](const QList<QVariant>& signal) {
                return signal.at(0).toModelIndex().row() <= row && row <= signal.at(1).toModelIndex().row();
            });
        };
        for (int row = 0; row < after.size(); ++row) {
            if (before[row] != after[row])
                QVERIFY2(told(row), qPrintable(identities(fresh).at(row)));
        }
    }

    // Assemblies handed off the main thread, one at a time: a search key
    // whose assembly runs while a row changes leaves the rows as they were;
    // once it ends its result is dropped and the latest input assembled,
    // whose rows, groups and values equal a fresh list's; and so on for the
    // inputs after it, patched or not.
    void aHandedOffAssemblyShowsTheLatestInput_data()
    {
        QTest::addColumn<QString>("shape");
        for (const char* shape : {"grouped", "ungrouped", "executions", "playlists", "session", "deleting"})
            QTest::newRow(shape) << QString::fromLatin1(shape);
    }
    void aHandedOffAssemblyShowsTheLatestInput()
    {
        QFETCH(QString, shape);
        auto runner = std::make_shared<HeldAssemblyRunner>();
        DownloadListItemModel model(m_registry, Brand::korvel, runner);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy settled(&model, &DownloadListItemModel::itemsSettled);
        const auto shaped = [&shape](const DownloadsState& state, const DownloadRecords& shown) {
            DownloadListAssemblyInput input = inputAtRevision(state);
            input.downloads = shown;
            shapeInput(input, shape, state);
            return input;
        };
        const auto searched = [](const DownloadsState& state) {
            return state.downloads.where([](const DownloadEntity& d) { return d.id != 3 && d.id != 8 && d.id != 13; });
        };
        DownloadsState state = DownloadsState().copyWith({.downloads = revisionLibrary()});
        QSet<qint64> failed;
        const auto fail = [&state, &failed](qint64 id) {
            failed.insert(id);
            QList<DownloadEntity> next = revisionLibrary();
            for (DownloadEntity& d : next)
                d.status = failed.contains(d.id) ? DownloadStatus::failed : d.status;
            state = state.copyWith({.downloads = next});
        };
        model.setInput(shaped(state, state.downloads), {}, {});
        QCOMPARE(model.rowCount(), 0);
        runner->finishOldest();
        QTRY_COMPARE(settled.count(), 1);
        const QStringList before = identities(model);
        const QList<QVariantList> valuesBefore = rowValues(model);

        model.setInput(shaped(state, searched(state)), {}, {});
        fail(2);
        const DownloadListAssemblyInput latest = shaped(state, searched(state));
        model.setInput(latest, {}, {});
        QCOMPARE(runner->started, 2);
        runner->finishOldest();
        QTRY_COMPARE(runner->started, 3);
        QCOMPARE(settled.count(), 1);
        QCOMPARE(identities(model), before);
        QCOMPARE(rowValues(model), valuesBefore);
        runner->finishOldest();
        QTRY_COMPARE(settled.count(), 2);
        compareWithFresh(model, latest, m_registry);
        if (QTest::currentTestFailed())
            return;

        // The search cleared, then one more row changed with all in sight.
        for (const qint64 id : {qint64(0), qint64(8)}) {
            if (id)
                fail(id);
            const DownloadListAssemblyInput next = shaped(state, state.downloads);
            model.setInput(next, {}, {});
            const qsizetype shown = settled.count();
            runner->finishOldest();
            QTRY_COMPARE(settled.count(), shown + 1);
            compareWithFresh(model, next, m_registry);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // An assembly that ended before its runner returned is taken in a task
    // of its own, after the change that gave the input.
    void anAssemblyEndedAtOnceIsTakenLater()
    {
        struct AtOnce final : DownloadAssemblyRunner {
            QFuture<DownloadAssembly> run(DownloadAssemblyJob job) override {
                return QtFuture::makeReadyFuture(assemble(std::move(job)));
            }
        };
        DownloadListItemModel model(m_registry, Brand::korvel, std::make_shared<AtOnce>());
        QSignalSpy settled(&model, &DownloadListItemModel::itemsSettled);
        model.setInput(inputOf({download(1), download(2)}), {}, {});
        QCOMPARE(settled.count(), 0);
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(identities(model), (QStringList{"download_1", "download_2"}));
    }

    // Keys typed one after another on the thread pool, each while the one
    // before may still be assembled: the rows end as a fresh list's.
    void pooledAssembliesEndAsAFreshList()
    {
        DownloadListItemModel model(m_registry, Brand::korvel, std::make_shared<PooledDownloadAssemblyRunner>());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto matching = [](const QString& key) {
            QList<DownloadEntity> rows;
            for (qint64 id = 1000; id > 0; --id) {
                if (QString::number(id).contains(key))
                    rows << download(id);
            }
            return inputOf(rows);
        };
        for (const QString& key : {QString(), QStringLiteral("3"), QStringLiteral("37"), QStringLiteral("3"), QString()})
            model.setInput(matching(key), {}, {});
        DownloadListItemModel fresh(m_registry);
        fresh.setInput(matching(QString()), {}, {});
        QTRY_COMPARE(identities(model), identities(fresh));
        QCOMPARE(rowValues(model), rowValues(fresh));
    }

    void pendingDeletionsAreHidden()
    {
        DownloadListAssemblyInput input = inputOf({download(1), download(2)});
        input.pendingDeletionIds = {1};
        m_model->setInput(input, {}, {});
        QCOMPARE(identities(*m_model), QStringList{"download_2"});
    }
};

KORVEL_TEST_CLASS(DownloadListModelTest);
#include "tst_download_list_model.moc"
