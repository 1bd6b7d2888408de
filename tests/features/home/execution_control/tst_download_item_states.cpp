/*
 * Checks DownloadItemStates, a table of item states by download id, against a QMap taken through
 * the same steps. mapOf() builds the expected map and compareWith() checks size, ids and each
 * lookup. The data rows feed both sides with three lists: entries to start from, ids to drop and
 * entries to set. Copies taken before a change show that the change does not reach them.
 */
#include "features/executions/domain/download_item_states.h"
#include "support/test_registry.h"

#include <QMap>
#include <QTest>

using namespace korvel;

namespace {

using Kind = PlaylistExecutionItemState;
using Entries = QList<DownloadItemStates::Entry>;

// What a map by id holds after the same steps.
QMap<qint64, Kind> mapOf(const Entries& entries) {
    QMap<qint64, Kind> map;
    // QMap::insert replaces the value of a key already there, so the last duplicate wins: {7,
    // completed} followed by {7, downloading} leaves 7 as downloading.
    for (const auto& [id, state] : entries)
        map.insert(id, state);
    return map;
}

void compareWith(const DownloadItemStates& states, const QMap<qint64, Kind>& expected) {
    QCOMPARE(states.size(), expected.size());
    // QMap::keys() is ascending, so this also demands that ids() come out sorted, whatever order
    // the entries were given in.
    QCOMPARE(states.ids(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(states.find(it.key()), std::optional(it.value()));
}

} // namespace

class DownloadItemStatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A table made in any order, then changed by ids that go and states
    // that are set, reads as a map by id changed alike.
    void readsAsAMapById_data() {
        QTest::addColumn<Entries>("made");
        QTest::addColumn<QList<qint64>>("gone");
        QTest::addColumn<Entries>("set");
        // Unsorted, with a negative id and with 7 listed twice. The table must read as -2 failed,
        // 3 queued, 7 downloading.
        const Entries made{{7, Kind::completed}, {-2, Kind::failed}, {3, Kind::queued},
                           {7, Kind::downloading}};
        QTest::newRow("nothing changes") << made << QList<qint64>{} << Entries{};
        QTest::newRow("empty table gains ids") << Entries{} << QList<qint64>{}
                                               << Entries{{5, Kind::failed}, {1, Kind::queued}};
        // 99 was never in the table, so dropping it must change nothing. Only 3 is left.
        QTest::newRow("ids go, unlisted ones too") << made << QList<qint64>{7, 99, -2} << Entries{};
        QTest::newRow("ids come before, between and after")
            << made << QList<qint64>{}
            << Entries{{-9, Kind::queued}, {4, Kind::failed}, {100, Kind::completed}};
        QTest::newRow("a state changes") << made << QList<qint64>{} << Entries{{3, Kind::completed}};
        // Here 3 is both dropped and set. Dropping comes first, so the result is -2 failed, 3
        // failed, 8 queued, with 7 gone.
        QTest::newRow("an id that goes and is set stays")
            << made << QList<qint64>{3, 7} << Entries{{3, Kind::failed}, {8, Kind::queued}};
        QTest::newRow("an id set twice keeps the last")
            << made << QList<qint64>{} << Entries{{8, Kind::queued}, {8, Kind::failed}};
    }

    void readsAsAMapById() {
        QFETCH(Entries, made);
        QFETCH(QList<qint64>, gone);
        QFETCH(Entries, set);
        DownloadItemStates states = DownloadItemStates::of(made);
        compareWith(states, mapOf(made));
        const DownloadItemStates before = states;
        QMap<qint64, Kind> expected = mapOf(made);
        for (const qint64 id : gone)
            expected.remove(id);
        // Inserted after the removals, which fixes the order change() has to keep: an id in both
        // lists ends up present with its new state.
        expected.insert(mapOf(set));
        states.change(gone, set);
        compareWith(states, expected);
        QCOMPARE(states.find(1000), std::nullopt);
        QVERIFY(!states.contains(1000));
        // A copy taken before keeps what it held.
        compareWith(before, mapOf(made));
    }

    // Only a listed id takes a new state in place.
    void assignsListedIdsOnly() {
        DownloadItemStates states{{2, Kind::queued}, {1, Kind::failed}};
        const DownloadItemStates before = states;
        QVERIFY(states.assign(2, Kind::completed));
        QVERIFY(!states.assign(3, Kind::completed));
        // The refused assign of 3 must not add it, so the table still holds two ids, and only 2
        // has changed.
        compareWith(states, {{1, Kind::failed}, {2, Kind::completed}});
        QVERIFY(!(states == before));
        compareWith(before, {{1, Kind::failed}, {2, Kind::queued}});
    }
};

KORVEL_TEST_CLASS(DownloadItemStatesTest);
#include "tst_download_item_states.moc"
