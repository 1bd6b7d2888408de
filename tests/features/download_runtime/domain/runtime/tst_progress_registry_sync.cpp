/*
 * Checks the progress registry against a plain model that goes through every row of every list.
 * Both are fed the same steps, and after each one the snapshots and the number of notifications
 * must agree, so the registry may save work but not let it show. The steps are short texts turned
 * into lists whose equal rows share records with the list before, so both shared and separate
 * records are covered. A last case calls back into the registry from its own listener.
 */
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "support/test_registry.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <set>

using namespace korvel;

namespace {

// The registry as it was before lists were compared with the last one: every
// row looked at on every list, a settled one keeping no snapshot. What the
// registry shows must never differ.
class EveryRowRegistry {
public:
    // Grows by at most one per call, however many rows changed. The test compares it with the real
    // count after each step, so a spare or missing notification is noticed.
    int notified = 0;

    // A live id has a snapshot too: both are written here, and where `syncPersisted` erases a
    // snapshot the live mark goes as well. Its sweep over the snapshots therefore reaches the live
    // mark of an absent row.
    void reportLive(qint64 id, qint64 downloaded, qint64 total, qint64 speed) {
        m_live.insert(id);
        if (set({id, downloaded, total, speed}))
            ++notified;
    }
    void syncPersisted(const DownloadRecords& rows) {
        std::set<qint64> seen;
        // Gathered with `|=`, which evaluates both sides, so `set` still runs after an earlier row
        // has made this true. With a short-circuiting `||` the later rows would go unstored.
        bool changed = false;
        for (const DownloadEntity& row : rows) {
            // Noted before the skip below; a live row passed over would otherwise be swept out as
            // absent.
            seen.insert(row.id);
            const bool active = DownloadStatusFamily::occupiesSlot(row.status);
            // The engine's report stands: after `live 1 50`, a list holding `1d10` leaves 50
            // showing.
            if (active && m_live.contains(row.id))
                continue;
            // Once a row no longer occupies a slot its live mark is gone, so if it runs again it
            // shows the table's bytes until the next report.
            if (!active)
                m_live.erase(row.id);
            // A settled row shows what its row in the table holds.
            if (DownloadStatusFamily::isTerminal(row.status))
                changed |= m_snapshots.erase(row.id) > 0;
            else
                changed |= set(DownloadProgressSnapshot::fromDownload(row));
        }
        // Drops the rows missing from the list. `erase` hands back the next iterator, so stepping
        // forward is left to rows that stay, and the live mark goes first, while the iterator
        // still gives the id.
        for (auto it = m_snapshots.begin(); it != m_snapshots.end();) {
            if (seen.contains(it->first)) {
                ++it;
                continue;
            }
            m_live.erase(it->first);
            it = m_snapshots.erase(it);
            changed = true;
        }
        if (changed)
            ++notified;
    }
    std::optional<DownloadProgressSnapshot> snapshotFor(qint64 id) const {
        const auto found = m_snapshots.find(id);
        return found == m_snapshots.end() ? std::nullopt : std::optional(found->second);
    }

private:
    // True when the shown value changed. An equal snapshot is left alone, which keeps repeated
    // reports and lists from notifying.
    bool set(const DownloadProgressSnapshot& snapshot) {
        const auto found = m_snapshots.find(snapshot.downloadId);
        if (found != m_snapshots.end() && found->second == snapshot)
            return false;
        m_snapshots[snapshot.downloadId] = snapshot;
        return true;
    }

    std::map<qint64, DownloadProgressSnapshot> m_snapshots;
    // Ids the engine has reported; their table rows are passed over for as long as they occupy a
    // slot.
    std::set<qint64> m_live;
};

// The pattern in `Steps` lets through just d, q, p, f and c, so the default stands for c.
DownloadStatus statusOf(QChar letter) {
    switch (letter.toLatin1()) {
    case 'd':
        return DownloadStatus::downloading;
    case 'q':
        return DownloadStatus::queued;
    case 'p':
        return DownloadStatus::paused;
    case 'f':
        return DownloadStatus::failed;
    default:
        return DownloadStatus::completed;
    }
}

// Steps written as text. A list is its rows: "<id><status>[bytes]" ("3d40":
// download 3 downloading with 40 of 100 bytes; statuses d, q, p, f, c),
// "<first>..<last><status>" for a run of rows, and a row ending in "!" is a
// record of its own even when equal to the last one. Every other row takes
// the record the last list held for it when it is equal, as the downloads
// state shares them. "live <id> <bytes>" is an engine report.
class Steps {
public:
    // Builds one list and remembers its records for the next call, so calls must come in the order
    // of the syncs. `4..60c100` gives 57 completed rows of 100 bytes each; a row written without
    // bytes gets 0.
    DownloadRecords list(const QString& step) {
        static const QRegularExpression row(QStringLiteral("^(\\d+)(?:\\.\\.(\\d+))?([dqpfc])(\\d*)(!?)$"));
        DownloadRecords rows;
        QHash<qint64, DownloadRecord> kept;
        for (const QString& token : step.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto match = row.match(token);
            Q_ASSERT(match.hasMatch());
            const qint64 first = match.captured(1).toLongLong();
            const qint64 last = match.captured(2).isEmpty() ? first : match.captured(2).toLongLong();
            for (qint64 id = first; id <= last; ++id) {
                DownloadEntity d;
                d.id = id;
                d.status = statusOf(match.captured(3).at(0));
                d.downloadedBytes = match.captured(4).toLongLong();
                d.totalBytes = 100;
                // `value` gives a null record for an id the last list lacked, hence the check
                // before the comparison.
                const DownloadRecord before = m_records.value(id);
                const bool share = before && *before == d && match.captured(5).isEmpty();
                // After `1d10`, another `1d10` passes on the same record, `1d10!` makes an equal
                // one at a new address and `1d30` a different one. Records are const, so sharing
                // one can't alter an earlier list.
                const DownloadRecord record = share ? before : std::make_shared<const DownloadEntity>(d);
                rows.append(record);
                kept.insert(id, record);
            }
        }
        // Replaces the whole map instead of adding to it: a row left out of one list gets a new
        // record when it returns, even if nothing in it changed.
        m_records = kept;
        return rows;
    }

private:
    QHash<qint64, DownloadRecord> m_records;
};

} // namespace

class ProgressRegistrySyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsWhatEveryRowLookedAtShows_data() {
        QTest::addColumn<QStringList>("steps");
        const auto steps = [](std::initializer_list<const char*> texts) {
            QStringList list;
            for (const char* text : texts)
                list << QString::fromLatin1(text);
            return list;
        };
        // 62 rows with ids 1 to 62. The 57 equal completed ones in the middle make a run long
        // enough to be removed whole or crossed by a moved row.
        const char* base = "1d10 2q 3c100 4..60c100 61f5 62p20";
        QTest::newRow("the same list again") << steps({base, base});
        QTest::newRow("equal records of their own")
            << steps({base, "1d10! 2q! 3c100! 4..60c100 61f5! 62p20!"});
        QTest::newRow("progress in place") << steps({base, "1d30 2q 3c100 4..60c100 61f5 62p25"});
        QTest::newRow("added at the top") << steps({base, "70q 71q 1d10 2q 3c100 4..60c100 61f5 62p20"});
        QTest::newRow("added in the middle and at the end")
            << steps({base, "1d10 2q 70q 3c100 4..60c100 61f5 62p20 71c100"});
        QTest::newRow("removed at the top") << steps({base, "2q 3c100 4..60c100 61f5 62p20"});
        QTest::newRow("a run longer than the look ahead removed")
            << steps({base, "1d10 2q 3c100 61f5 62p20"});
        QTest::newRow("removed at the end") << steps({base, "1d10 2q 3c100 4..60c100"});
        QTest::newRow("moved up") << steps({base, "62p20 1d10 2q 3c100 4..60c100 61f5"});
        QTest::newRow("moved down") << steps({base, "2q 3c100 4..60c100 61f5 62p20 1d10"});
        QTest::newRow("moved far and changed")
            << steps({base, "40c100 1d15 2q 3c100 4..39c100 41..60c100 61f5 62p20"});
        QTest::newRow("swapped") << steps({base, "2q 1d10 3c100 4..60c100 62p20 61f5"});
        QTest::newRow("emptied and filled again") << steps({base, "", base});
        QTest::newRow("removed then added again with the same id")
            << steps({base, "1d10 3c100 4..60c100 61f5 62p20", "1d10 2q 3c100 4..60c100 61f5 62p20",
                      "1d10 3c100 4..60c100 61f5 62p20", "1d10 2d50 3c100 4..60c100 61f5 62p20"});
        QTest::newRow("removed and added again in one list")
            << steps({base, "1d10 2q 3c100! 4..60c100 61f5 62p20"});
        QTest::newRow("added, changed and removed at once")
            << steps({base, "70q 1d12 3c100 4..20c100 22..60c100 61c100 62p20 71d1"});
        // Row 1 shows 10, then 50 from the report, which the next two lists leave alone. `1c100`
        // takes away the snapshot and the live mark, so `1d5` shows 5.
        QTest::newRow("a live report wins while the row runs")
            << steps({"1d10 2q", "live 1 50", "1d10 2q", "1d20 2q", "1c100 2q", "1d5 2q"});
        QTest::newRow("a live report of a row shown inactive")
            << steps({"1q 2q", "live 1 50", "1q 2q", "live 2 7", "1q 2d", "2d"});
        // The sync after the report drops the snapshot and the live mark of row 9, so when `9d3`
        // arrives it shows 3, not 50.
        QTest::newRow("a live report of a row in no list")
            << steps({"1d10", "live 9 50", "1d10", "1d10 9d3"});
        QTest::newRow("a live report before the first list") << steps({"live 1 50", "1d10 2q", "2q 1d10"});
        // `2q` takes row 1 out along with its live mark, so on its return it shows 10 until `live
        // 1 60`.
        QTest::newRow("a live report of a row removed then added again")
            << steps({"1d10 2q", "live 1 50", "2q", "1d10 2q", "live 1 60", "2q 1p10"});
    }
    // Each list synced plain, then with the count of its rows not settled.
    void showsWhatEveryRowLookedAtShows() {
        QFETCH(QStringList, steps);
        // The count is an optional extra for the registry and must not change any result. `Steps`
        // is made anew for each run as well, or the second would share records left by the first.
        for (const bool counted : {false, true}) {
            DownloadProgressRegistry registry;
            int notified = 0;
            registry.addListener([&] { ++notified; });
            EveryRowRegistry expected;
            Steps lists;
            for (const QString& step : steps) {
                if (step.startsWith(QLatin1String("live "))) {
                    const QStringList parts = step.split(QLatin1Char(' '));
                    registry.reportLive(parts[1].toLongLong(), parts[2].toLongLong(), 100, 1);
                    expected.reportLive(parts[1].toLongLong(), parts[2].toLongLong(), 100, 1);
                } else {
                    const DownloadRecords rows = lists.list(step);
                    const qsizetype unsettled = std::count_if(rows.begin(), rows.end(), [](const DownloadEntity& row) {
                        return !DownloadStatusFamily::isTerminal(row.status);
                    });
                    registry.syncPersisted(rows, counted ? std::optional(unsettled) : std::nullopt);
                    expected.syncPersisted(rows);
                }
                // The steps use ids up to 71, so 72 is one that is in no list. Asking for all of
                // them each time also catches a change to a row the step didn't touch.
                for (qint64 id = 1; id <= 72; ++id)
                    QCOMPARE(registry.snapshotFor(id), expected.snapshotFor(id));
                QCOMPARE(notified, expected.notified);
            }
        }
    }

    // A listener that reports progress or syncs another list while it is told
    // of a sync sees the registry whole, and leaves it as the calls in turn would.
    void callsFromAListenerDuringASync() {
        DownloadProgressRegistry registry;
        Steps lists;
        // `shrunk` lacks row 1 and rows 41 to 80 and shares the records of the rest with `first`.
        const DownloadRecords first = lists.list(QStringLiteral("1d10 2d20 3..80p100"));
        const DownloadRecords shrunk = lists.list(QStringLiteral("2d20 3..40p100"));
        bool reentered = false;
        registry.addListener([&] {
            if (reentered)
                return;
            // Set before the calls below, since they notify this same listener and would recurse.
            reentered = true;
            // Runs while `first` is being synced. Row 2 goes from 20 to 70 and becomes live, so
            // the nested sync of `shrunk`, which holds 20 for it, leaves 70.
            registry.reportLive(2, 70, 100, 3);
            QCOMPARE(registry.snapshotFor(80)->downloadedBytes, 100);
            registry.syncPersisted(shrunk);
            QVERIFY(!registry.snapshotFor(80));
            QVERIFY(!registry.snapshotFor(1));
        });
        registry.syncPersisted(first);
        // A failed check inside the lambda returns from the lambda alone; this one makes sure that
        // the listener ran at all.
        QVERIFY(reentered);
        QCOMPARE(registry.snapshotFor(2)->downloadedBytes, 70);
        QCOMPARE(registry.snapshotFor(40)->downloadedBytes, 100);
        QVERIFY(!registry.snapshotFor(41));
        // The same list as in the first sync, but the last one taken in was `shrunk`. A registry
        // that still held `first` as its latest list would find nothing to do and leave rows 1 and
        // 41 to 80 missing.
        registry.syncPersisted(first);
        QCOMPARE(registry.snapshotFor(2)->downloadedBytes, 70);
        QCOMPARE(registry.snapshotFor(80)->downloadedBytes, 100);
        QCOMPARE(registry.snapshotFor(1)->downloadedBytes, 10);
    }
};

KORVEL_TEST_CLASS(ProgressRegistrySyncTest);
#include "tst_progress_registry_sync.moc"
