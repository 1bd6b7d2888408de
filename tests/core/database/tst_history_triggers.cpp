/*
 * Pins down which changes to history data move the three revision counters that the database
 * triggers maintain, and how history entries are keyed and paged. The counter tests read the
 * counters before and after a change and compare the difference, so rows inserted as preparation
 * have to come before the first reading. Two differences can be joined into one list of six, the
 * first three for the step that should stay silent and the rest for the step that should count.
 * The last test repeats the creation of the schema over a file already in use.
 */
#include "database_test_support.h"

#include "core/database/history_expressions.h"
#include "core/database/schema_manager.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/database/sqlite_connection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

namespace {
using Counters = QList<qint64>;

// The order membership, lifecycle, metadata is what each expected triple in this file relies on.
// front() needs the single row with id 1 to exist, which the schema creation has to provide.
Counters counters(SqliteConnection& c)
{
    const SqlRow row = c.select(QStringLiteral("SELECT membership, lifecycle, metadata FROM download_history_revisions WHERE id = 1")).front();
    return {row.at(0).toInt(), row.at(1).toInt(), row.at(2).toInt()};
}

// Looks at the first three entries only, so it must not be given one of the joined lists of six.
Counters minus(const Counters& a, const Counters& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Tags a download the way its media item's tag reaches it.
void tag(DatabaseSession& s, qint64 downloadId)
{
    s.connection().execute(QStringLiteral("INSERT INTO media_tags (media_item_id, tag) VALUES (?1, 'a')"),
                           {QStringLiteral("media_download_%1").arg(downloadId)});
    s.connection().execute(QStringLiteral("INSERT INTO download_tags (download_id, tag) VALUES (?1, 'a')"), {downloadId});
}
} // namespace

class HistoryTriggerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
    }
    void cleanup() { m_temp.reset(); }

    void downloadUpdates_data()
    {
        // Each row is a SET clause with the movement it must cause. Progress columns move nothing,
        // so frequent updates during a download leave the history alone. A file name counts as
        // membership and metadata, a title as metadata only. Hiding and retitling in one statement
        // moves both counters by one.
        QTest::addColumn<QString>("update");
        QTest::addColumn<Counters>("delta");
        QTest::newRow("progress only") << "downloaded_bytes = 99, speed = 5, updated_at = 7" << Counters{0, 0, 0};
        QTest::newRow("status") << "status = 'paused'" << Counters{0, 1, 0};
        QTest::newRow("title") << "title = 'new'" << Counters{0, 0, 1};
        QTest::newRow("filename") << "filename = 'other.mp4'" << Counters{1, 0, 1};
        QTest::newRow("hide") << "history_visible = 0" << Counters{1, 0, 0};
        QTest::newRow("hide and retitle") << "history_visible = 0, title = 'x'" << Counters{1, 0, 1};
    }

    void downloadUpdates()
    {
        QFETCH(QString, update);
        QFETCH(Counters, delta);
        const Counters moved = runDatabaseJob(m_temp->db, [update](DatabaseSession& s) {
            // Inserted before the first reading, so whatever the insert itself moves stays out of
            // the difference.
            const qint64 id = insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1"), QStringLiteral("downloading")));
            const Counters before = counters(s.connection());
            s.connection().execute(QStringLiteral("UPDATE downloads SET %1 WHERE id = ?1").arg(update), {id});
            return minus(counters(s.connection()), before);
        });
        QCOMPARE(moved, delta);
    }

    void vaultedInsertMovesNothingUntilUnvaulted()
    {
        const Counters moved = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            Companion c = downloadInsert(QStringLiteral("https://x/1"));
            c.set(QStringLiteral("is_vaulted"), true);
            const Counters before = counters(s.connection());
            const qint64 id = insertDownloadRow(s, c);
            const Counters afterInsert = minus(counters(s.connection()), before);
            s.connection().execute(QStringLiteral("UPDATE downloads SET is_vaulted = 0 WHERE id = ?1"), {id});
            // Adding two QLists appends them. Both halves are measured from the same starting
            // point, and since the first is all zero, the 1 in the second belongs to clearing
            // is_vaulted alone.
            return afterInsert + minus(counters(s.connection()), before);
        });
        QCOMPARE(moved, (Counters{0, 0, 0, 1, 0, 0}));
    }

    void itemProjectedSessionTurningFailed()
    {
        const Counters moved = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            auto& c = s.connection();
            const Counters before = counters(c);
            c.execute(QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode, default_preset_json, history_projection) "
                                     "VALUES ('e', 'u', 't', 'active', 'explicit', '{}', 'item')"));
            c.execute(QStringLiteral("INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url, position, state) VALUES ('e', 'v', 'u', 0, 'skeleton')"));
            // While the session is active, neither it nor its skeleton item may move a counter.
            const Counters hiddenSoFar = minus(counters(c), before);
            // A second starting point, so the last three numbers cover the state change only.
            // Turning to failed moves membership and lifecycle together, as the entry appears in
            // the history through its new state.
            const Counters mid = counters(c);
            c.execute(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'failed' WHERE id = 'e'"));
            return hiddenSoFar + minus(counters(c), mid);
        });
        // The parentheses around the expected value are needed: the preprocessor would otherwise
        // split the macro arguments at the commas inside the braces.
        QCOMPARE(moved, (Counters{0, 0, 0, 1, 1, 0}));
    }

    void tagsCountOnlyForVisibleDownloads()
    {
        const Counters moved = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 shown = insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1")));
            const qint64 hidden = insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/2")));
            // Hidden before the first reading, because hiding moves membership itself and would
            // blur the result.
            s.connection().execute(QStringLiteral("UPDATE downloads SET history_visible = 0 WHERE id = ?1"), {hidden});
            const Counters before = counters(s.connection());
            tag(s, hidden);
            const Counters onHidden = minus(counters(s.connection()), before);
            tag(s, shown);
            // Tagging writes to two tables, yet the visible download moves metadata by 1 and not
            // by 2. Tagging the hidden one moves nothing.
            return onHidden + minus(counters(s.connection()), before);
        });
        QCOMPARE(moved, (Counters{0, 0, 0, 0, 0, 1}));
    }

    void entryKeys_data()
    {
        QTest::addColumn<QString>("playlistId");
        QTest::addColumn<QString>("key");
        QTest::newRow("playlist") << "yt_PL123" << "source:yt_PL123";
        QTest::newRow("ordinary") << QString() << "download:%1";
    }

    void entryKeys()
    {
        QFETCH(QString, playlistId);
        QFETCH(QString, key);
        const auto [id, actual] = runDatabaseJob(m_temp->db, [playlistId](DatabaseSession& s) {
            Companion c = downloadInsert(QStringLiteral("https://x/1"));
            // The "ordinary" row passes a null string, which counts as empty, so playlist_id stays
            // unset and the key falls back to the download id.
            if (!playlistId.isEmpty())
                c.set(QStringLiteral("playlist_id"), playlistId);
            const qint64 id = insertDownloadRow(s, c);
            return std::pair(id, s.connection().scalar(QStringLiteral("SELECT %1 FROM downloads WHERE id = ?1").arg(HistoryExpressions::entryKey()), {id}).toText());
        });
        // The id is known only after the insert, so the placeholder is filled here. It is padded
        // to 20 digits: id 1 gives "download:" followed by nineteen zeros and a 1. With a fixed
        // width, keys compared as text sort in the order of their numbers.
        QCOMPARE(actual, key.contains(QStringLiteral("%1")) ? key.arg(id, 20, 10, QLatin1Char('0')) : key);
    }

    void historyPageWalksItsIndex_data()
    {
        QTest::addColumn<bool>("withCursor");
        QTest::newRow("first page") << false;
        QTest::newRow("next page") << true;
    }

    void historyPageWalksItsIndex()
    {
        QFETCH(bool, withCursor);
        const QString plan = runDatabaseJob(m_temp->db, [withCursor](DatabaseSession& s) {
            QStringList lines;
            // The query with a cursor takes two more values ahead of the 50 that both forms share,
            // so the list has to match the form being asked for.
            const SqlArgs args = withCursor ? SqlArgs{1000, 5, 50} : SqlArgs{50};
            for (const auto& row : s.connection().select(QStringLiteral("EXPLAIN QUERY PLAN ") + HistoryExpressions::ordinaryPageQuery(withCursor), args))
                lines << row[QStringLiteral("detail")].toText();
            return lines.join(QLatin1Char('\n'));
        });
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX idx_downloads_history_ordinary_created")), qPrintable(plan));
        // SQLite reports a temporary B-tree when it has to sort rows itself. Its absence shows
        // that the index already delivers the page in order, without reading the whole history
        // first.
        QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
    }

    void creationRunsAgainWithoutChange()
    {
        runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1")));
        });
        const QString path = m_temp->path();
        // The database is closed before the plain connection opens the same file, so that
        // createAll works on it alone.
        QCoro::waitFor(m_temp->db.close());
        auto c = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
        const Counters before = counters(*c);
        const SchemaSnapshot schema = snapshot(*c);
        AppLogger quiet(QStringLiteral("korvel"), [this] { return m_temp->dir.path(); }, std::make_shared<SystemClock>());
        SchemaManager(*c, quiet).createAll();
        // Equal counters show that the revision row was neither reset nor moved by the second run;
        // the snapshots show the same for indexes and triggers.
        QCOMPARE(counters(*c), before);
        QCOMPARE(snapshot(*c).indexes, schema.indexes);
        QCOMPARE(snapshot(*c).triggers, schema.triggers);
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(HistoryTriggerTest);
#include "tst_history_triggers.moc"
