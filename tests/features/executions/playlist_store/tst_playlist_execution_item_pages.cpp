/*
 * Checks how pages of an execution's items are read and kept live, and what removing items does to
 * their links and to the execution itself. Each test builds execution e1 with execution(),
 * attaches download rows with link(), calls the repository through remove(), and then reads the
 * raw columns back. Order matters in that setup: execution() sets its items to queued, so links
 * and special states have to be written after it. The database is made anew for each test, which
 * lets several statements go without a WHERE clause.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/playlist_store/playlist_execution_item_pages.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "support/database_job.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

using SessionState = PlaylistExecutionState;

// Sets compare without regard to order, which the removal results do not promise here.
QSet<QString> keySet(const QStringList& keys)
{
    return QSet<QString>(keys.cbegin(), keys.cend());
}

} // namespace

// Item pages and item removal over a real database file.
class PlaylistExecutionItemPagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both are created in init() and dropped in cleanup(), so no rows pass from one test, or one
    // data row, to the next.
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<PlaylistExecutionRepository> m_repo;

    void sql(const QString& statement, const SqlArgs& args = {}) { runSql(*m_db, statement, args); }
    SqlValue scalar(const QString& statement, const SqlArgs& args = {}) { return runScalar(*m_db, statement, args); }
    SqlValue sessionColumn(const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_sessions WHERE id = 'e1'").arg(column));
    }
    SqlValue itemColumn(const QString& videoId, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_items WHERE execution_id = 'e1' AND video_id = ?")
                          .arg(column),
                      {videoId});
    }
    // Returns the new row's id. A vaulted row differs from an ordinary one in its is_vaulted flag
    // alone.
    qint64 download(const QString& status, bool vaulted = false)
    {
        return runDatabaseJob(*m_db, [status, vaulted](DatabaseSession& s) {
            return s.connection().insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status,"
                                                        " download_method, is_vaulted) VALUES"
                                                        " ('https://example.com/v', 'v.mp4', '/media', ?, 'ytdlp', ?)"),
                                         {status, vaulted});
        });
    }
    // Execution e1 with `count` items v0.. in state queued.
    void execution(int count, const QString& state = QStringLiteral("active"))
    {
        PlaylistExecutionCommand command;
        command.executionId = QStringLiteral("e1");
        command.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        command.title = QStringLiteral("Mix");
        waitTask(m_repo->accept(command));
        QList<PlaylistExecutionItemSeed> seeds;
        for (int i = 0; i < count; ++i)
            seeds << PlaylistExecutionItemSeed{QStringLiteral("v%1").arg(i),
                                               QStringLiteral("https://www.youtube.com/watch?v=v%1").arg(i), i};
        // With no items there is nothing to materialize, and the execution is left as accepted
        // apart from the state set below.
        if (count > 0)
            QVERIFY(waitTask(m_repo->materializeItems(QStringLiteral("e1"), seeds, 0)));
        sql(QStringLiteral("UPDATE playlist_execution_items SET state = 'queued'"));
        // The stored '{}' is a marker: a removal that changes something resets the column to null,
        // while one that changes nothing leaves '{}' in place. Tests read it to tell the two
        // apart.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = ?, notification_state_json = '{}'"), {state});
    }
    // Links an item by its column and its JSON list, exactly as given.
    void link(const QString& videoId, std::optional<qint64> column, const QString& json,
              const QString& state = QStringLiteral("queued"))
    {
        // A missing column value or an empty JSON text is stored as NULL, not as zero or an empty
        // string. The state is overwritten too, with queued unless the caller names another.
        sql(QStringLiteral("UPDATE playlist_execution_items SET download_id = ?, download_ids_json = ?, state = ?"
                           " WHERE execution_id = 'e1' AND video_id = ?"),
            {column ? SqlValue(*column) : SqlValue(), json.isEmpty() ? SqlValue() : SqlValue(json), state, videoId});
    }
    // The set holds the download ids the caller reports as deleted. The rows themselves are not
    // touched by this helper, so a test can name an id whose row still exists, or delete a row
    // without naming it.
    PlaylistExecutionItemRemovalResult remove(const QStringList& keys, const QSet<qint64>& deleted)
    {
        return waitTask(m_repo->removeItemsAfterDownloadDeletion(QStringLiteral("e1"), keys, deleted));
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs this before each test function and each data row, in the same folder and
        // under the same file name; cleanup() has to remove that file or the next run would find
        // old rows.
        m_db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("pages.db")));
        m_repo = std::make_shared<PlaylistExecutionRepository>(m_db);
    }
    void cleanup()
    {
        // The repository holds the database, so it is released first; the file is removed once the
        // close has been waited for.
        m_repo.reset();
        QCoro::waitFor(m_db->close());
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("pages.db")));
    }

    void aPageIsItsSliceInPositionOrderAndFollowsTheTable()
    {
        execution(45);
        // Positions stored out of key order: the page follows position.
        sql(QStringLiteral("UPDATE playlist_execution_items SET position = 100 - position"));
        // A page that has not answered yet reads as an empty list here, so comparisons that expect
        // items keep waiting under QTRY_COMPARE.
        const auto ids = [](const std::optional<QList<PlaylistExecutionItem>>& items) {
            QStringList out;
            for (const PlaylistExecutionItem& item : items.value_or(QList<PlaylistExecutionItem>{}))
                out << item.videoId;
            return out;
        };
        // Offset 20 with size 20 covers places 20 to 39 of the reversed order, v24 down to v5. The
        // items arrive later, through the event loop, hence the wait.
        PlaylistExecutionItemsPage second(m_db, {QStringLiteral("e1"), 20, 20});
        QTRY_VERIFY(second.items().has_value());
        QCOMPARE(second.items()->size(), 20);
        QCOMPARE(second.items()->first().videoId, QStringLiteral("v24"));
        QCOMPARE(second.items()->last().videoId, QStringLiteral("v5"));
        // Of 45 items, five remain past offset 40, so the last page is short.
        PlaylistExecutionItemsPage last(m_db, {QStringLiteral("e1"), 40, 20});
        QTRY_COMPARE(ids(last.items()), (QStringList{QStringLiteral("v4"), QStringLiteral("v3"), QStringLiteral("v2"),
                                                     QStringLiteral("v1"), QStringLiteral("v0")}));
        PlaylistExecutionItemsPage beyond(m_db, {QStringLiteral("e1"), 60, 20});
        // An offset past the end must still give an answer: a present but empty list, distinct
        // from a page that has not loaded.
        QTRY_VERIFY(beyond.items().has_value());
        QVERIFY(beyond.items()->isEmpty());

        // A removal through the store reaches the live page.
        remove({QStringLiteral("v0"), QStringLiteral("v1")}, {});
        // 43 items remain, so offset 40 now leaves three. The page object is the one made earlier;
        // nobody asks it to reload.
        QTRY_COMPARE(ids(last.items()), (QStringList{QStringLiteral("v4"), QStringLiteral("v3"), QStringLiteral("v2")}));
    }

    // Equality and hash have to agree on the request's fields for it to serve as a key. The
    // addresses show the sharing: equal requests give the same provider object, and a different
    // offset gives another one.
    void equalRequestsShareOneLivePage()
    {
        const PlaylistExecutionPageRequest a{QStringLiteral("e1"), 40, 20};
        QCOMPARE(a, (PlaylistExecutionPageRequest{QStringLiteral("e1"), 40, 20}));
        QCOMPARE(qHash(a), qHash(PlaylistExecutionPageRequest{QStringLiteral("e1"), 40, 20}));
        QVERIFY(a != (PlaylistExecutionPageRequest{QStringLiteral("e1"), 40, 50}));
        QCOMPARE(&playlistExecutionItemsPageProvider(a),
                 &playlistExecutionItemsPageProvider(PlaylistExecutionPageRequest{QStringLiteral("e1"), 40, 20}));
        QVERIFY(&playlistExecutionItemsPageProvider(a)
                != &playlistExecutionItemsPageProvider(PlaylistExecutionPageRequest{QStringLiteral("e1"), 20, 20}));
    }

    void deletionDownloadsAreTheSelectedRemovableLinksOfTheItems()
    {
        execution(3);
        const qint64 done = download(QStringLiteral("completed"));
        const qint64 failed = download(QStringLiteral("failed"));
        const qint64 vaulted = download(QStringLiteral("completed"), true);
        const qint64 running = download(QStringLiteral("downloading"));
        const qint64 paused = download(QStringLiteral("paused"));
        const qint64 merging = download(QStringLiteral("merging"));
        const qint64 elsewhere = download(QStringLiteral("completed"));
        // v0 is linked in both ways, by its column and by its JSON list, and the lookup has to
        // follow both. v2's download is completed too, but v2 is not among the items asked for.
        link(QStringLiteral("v0"), done, QStringLiteral("[%1, %2, %3]").arg(failed).arg(vaulted).arg(running));
        link(QStringLiteral("v1"), paused, QStringLiteral("[%1]").arg(merging));
        link(QStringLiteral("v2"), elsewhere, {});
        // With every id selected, the status, the vault flag and the item's membership are what
        // narrow the result.
        const QSet<qint64> everything{done, failed, vaulted, running, paused, merging, elsewhere};

        const QList<DownloadEntity> found = waitTask(m_repo->getItemDeletionDownloads(
            QStringLiteral("e1"), keySet({QStringLiteral("v0"), QStringLiteral("v1")}), everything));
        QList<qint64> ids;
        for (const DownloadEntity& d : found)
            ids << d.id;
        // Vaulted, downloading, paused and merging rows are left out, which leaves the completed
        // and the failed one. The comparison is of lists, so the order counts as well.
        QCOMPARE(ids, (QList<qint64>{done, failed}));

        // Unselected links, other items and empty arguments give nothing.
        QVERIFY(waitTask(m_repo->getItemDeletionDownloads(QStringLiteral("e1"), keySet({QStringLiteral("v0")}), {elsewhere}))
                    .isEmpty());
        QVERIFY(waitTask(m_repo->getItemDeletionDownloads(QStringLiteral("e1"), {}, everything)).isEmpty());
        QVERIFY(waitTask(m_repo->getItemDeletionDownloads(QStringLiteral("e1"), keySet({QStringLiteral("v0")}), {}))
                    .isEmpty());
    }

    void blankKeysOrAMissingExecutionChangeNothing()
    {
        execution(1);
        link(QStringLiteral("v0"), std::nullopt, {}, QStringLiteral("failed"));
        // Spaces and a null string are both blank keys. The default result has to come back here,
        // as it does below for an execution that does not exist and for a key no item has.
        QCOMPARE(remove({QStringLiteral("  "), QString()}, {}), PlaylistExecutionItemRemovalResult{});
        QCOMPARE(waitTask(m_repo->removeItemsAfterDownloadDeletion(QStringLiteral("gone"), {QStringLiteral("v0")}, {})),
                 PlaylistExecutionItemRemovalResult{});
        QCOMPARE(remove({QStringLiteral("unknown")}, {}), PlaylistExecutionItemRemovalResult{});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_items")).toInt(), 1);
        // The marker is still '{}', so the session row was not rewritten either.
        QCOMPARE(sessionColumn(QStringLiteral("notification_state_json")).toText(), QStringLiteral("{}"));
    }

    void linksShrinkToTheDownloadsThatRemain()
    {
        execution(5);
        const qint64 five = download(QStringLiteral("completed"));
        const qint64 seven = download(QStringLiteral("completed"));
        const qint64 nine = download(QStringLiteral("completed"));
        const qint64 kept = download(QStringLiteral("queued"));
        // v0 names its first download twice, in the column and in the list, next to a second one
        // that stays.
        link(QStringLiteral("v0"), five, QStringLiteral("[%1, %2]").arg(five).arg(seven));
        link(QStringLiteral("v1"), nine, {});
        // This row disappears without its id being reported to remove(), so v1 tests a link whose
        // download is simply absent.
        sql(QStringLiteral("DELETE FROM downloads WHERE id = ?"), {nine});
        link(QStringLiteral("v2"), std::nullopt, {}, QStringLiteral("failed"));
        // The list cannot be parsed, so the column is the one usable link of v3.
        link(QStringLiteral("v3"), kept, QStringLiteral("not json"));
        link(QStringLiteral("v4"), kept, {});

        const PlaylistExecutionItemRemovalResult result =
            remove({QStringLiteral(" v0 "), QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3")}, {five, 0, -3});

        // v0 keeps its second download and v3 the one in its column. v1 has lost its only link and
        // v2 never had one, so both go.
        QCOMPARE(result.keptVideoIds, keySet({QStringLiteral("v0"), QStringLiteral("v3")}));
        QCOMPARE(result.removedVideoIds, keySet({QStringLiteral("v1"), QStringLiteral("v2")}));
        // If the ids were 5 and 7, download_id would move from 5 to 7 and the list would shrink
        // from [5, 7] to [7].
        QCOMPARE(itemColumn(QStringLiteral("v0"), QStringLiteral("download_id")).toInt(), seven);
        QCOMPARE(itemColumn(QStringLiteral("v0"), QStringLiteral("download_ids_json")).toText(),
                 QStringLiteral("[%1]").arg(seven));
        // The unreadable list is replaced by one built from the link that was found.
        QCOMPARE(itemColumn(QStringLiteral("v3"), QStringLiteral("download_ids_json")).toText(),
                 QStringLiteral("[%1]").arg(kept));
        // v0, v3 and v4 are left; v4 was not named in the removal but still counts. Queued
        // downloads among them keep the execution active with no end time.
        QCOMPARE(sessionColumn(QStringLiteral("resolved_total")).toInt(), 3);
        QCOMPARE(sessionColumn(QStringLiteral("state")).toText(), QStringLiteral("active"));
        QVERIFY(sessionColumn(QStringLiteral("notification_state_json")).isNull());
        QVERIFY(sessionColumn(QStringLiteral("terminal_at")).isNull());
    }

    void theExecutionGoesWithItsLastItem()
    {
        execution(1);
        const qint64 only = download(QStringLiteral("failed"));
        link(QStringLiteral("v0"), only, {}, QStringLiteral("failed"));
        sql(QStringLiteral("DELETE FROM downloads"));
        PlaylistExecutionItemsPage page(m_db, {QStringLiteral("e1"), 0, 20});
        // The page must have shown its item before the removal; otherwise the empty list below
        // could be a first answer and not an update.
        QTRY_COMPARE(page.items().value_or(QList<PlaylistExecutionItem>{}).size(), 1);

        QCOMPARE(remove({QStringLiteral("v0")}, {only}).removedVideoIds, keySet({QStringLiteral("v0")}));
        // No empty execution is left behind: the session row goes in the same call as its last
        // item.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_sessions")).toInt(), 0);
        QTRY_VERIFY(page.items() && page.items()->isEmpty());
    }

    // The execution's state after one item went, by what is left.
    void theExecutionStateFollowsWhatIsLeft_data()
    {
        QTest::addColumn<QString>("storedState");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QStringList>("leftStatuses"); // download status of each item left, "-" for a placeholder
        QTest::addColumn<QString>("expected");
        // Whether terminal_at must be set once the removal is done.
        QTest::addColumn<bool>("terminal");

        const QString pending = QStringLiteral("pending");
        // One status left means two items: v0, which is removed, and v1, linked to a completed
        // download. With the failure gone, nothing but completed work remains and the error state
        // is lifted.
        QTest::newRow("failed item gone, rest completed") << QStringLiteral("completed_with_errors") << pending
                                                          << QStringList{QStringLiteral("completed")} << QStringLiteral("completed") << true;
        QTest::newRow("rest failed") << QStringLiteral("completed_with_errors") << pending
                                     << QStringList{QStringLiteral("failed")} << QStringLiteral("failed") << true;
        // A completed and a cancelled download have both ended, but differently, so even an active
        // execution closes, with errors.
        QTest::newRow("mixed ends") << QStringLiteral("active") << pending
                                    << QStringList{QStringLiteral("completed"), QStringLiteral("cancelled")}
                                    << QStringLiteral("completed_with_errors") << true;
        // A paused download can still go on, so an execution stored as failed becomes active again
        // and has no end time.
        QTest::newRow("unfinished rest reopens") << QStringLiteral("failed") << pending
                                                 << QStringList{QStringLiteral("paused")} << QStringLiteral("active") << false;
        // Here the stored state wins over the downloads: the completed rest does not turn a
        // cancelled execution into a completed one.
        QTest::newRow("cancelled stays cancelled") << QStringLiteral("cancelled") << pending
                                                   << QStringList{QStringLiteral("completed")} << QStringLiteral("cancelled") << true;
        // The organisation state outranks the downloads as well, and this state also counts as an
        // end.
        QTest::newRow("organisation keeps needing attention")
            << QStringLiteral("needs_attention") << QStringLiteral("needs_attention") << QStringList{QStringLiteral("completed")}
            << QStringLiteral("needs_attention") << true;
        // An item without a download is still to come, so one completed neighbour is not enough to
        // close the execution.
        QTest::newRow("waiting placeholder") << QStringLiteral("completed_with_errors") << pending
                                             << QStringList{QStringLiteral("completed"), QStringLiteral("-")}
                                             << QStringLiteral("active") << false;
    }
    void theExecutionStateFollowsWhatIsLeft()
    {
        QFETCH(QString, storedState);
        QFETCH(QString, organization);
        QFETCH(QStringList, leftStatuses);
        QFETCH(QString, expected);
        QFETCH(bool, terminal);

        // The extra item is v0, the one to be removed; the status at index i therefore belongs to
        // item i + 1.
        execution(int(leftStatuses.size()) + 1, storedState);
        // The end time is cleared and a summary planted so that the checks below see what the
        // removal itself wrote, not leftovers of the setup.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET organization_state = ?, error_summary = 'earlier',"
                           " terminal_at = NULL"),
            {organization});
        const qint64 gone = download(QStringLiteral("failed"));
        link(QStringLiteral("v0"), gone, {}, QStringLiteral("failed"));
        for (int i = 0; i < leftStatuses.size(); ++i) {
            const QString key = QStringLiteral("v%1").arg(i + 1);
            if (leftStatuses[i] == QLatin1String("-"))
                continue; // stays a queued placeholder
            // The stored item state is stale: removal derives it from the download.
            link(key, download(leftStatuses[i]), {}, QStringLiteral("queued"));
        }

        remove({QStringLiteral("v0")}, {gone});

        QCOMPARE(sessionColumn(QStringLiteral("state")).toText(), expected);
        QCOMPARE(sessionColumn(QStringLiteral("resolved_total")).toInt(), leftStatuses.size());
        // The flag works in both directions: an ended execution must have gained a time, and a
        // reopened one must have none.
        QCOMPARE(!sessionColumn(QStringLiteral("terminal_at")).isNull(), terminal);
        // The planted summary is dropped just when the execution ends up completed; in the other
        // outcomes it must still be there.
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")).isNull(), expected == QLatin1String("completed"));
        // Items have no paused state of their own in this mapping: the queued item linked to a
        // paused download is rewritten as downloading.
        if (leftStatuses.first() == QLatin1String("paused"))
            QCOMPARE(itemColumn(QStringLiteral("v1"), QStringLiteral("state")).toText(), QStringLiteral("downloading"));
        if (leftStatuses.first() == QLatin1String("completed"))
            QCOMPARE(itemColumn(QStringLiteral("v1"), QStringLiteral("state")).toText(), QStringLiteral("completed"));
    }

    void itemsWhoseStateCannotBeReadKeepIt()
    {
        execution(4);
        const qint64 gone = download(QStringLiteral("failed"));
        const qint64 live = download(QStringLiteral("completed"));
        const qint64 present = download(QStringLiteral("completed"));
        link(QStringLiteral("v0"), gone, {}, QStringLiteral("failed"));
        // A live-watch item still waiting keeps skeleton though linked.
        link(QStringLiteral("v1"), live, {}, QStringLiteral("skeleton"));
        // Without this trigger kind v1 would be like v3 below, whose completed download decides
        // its state.
        sql(QStringLiteral("UPDATE playlist_execution_items SET trigger_kind = 'liveWatch' WHERE video_id = 'v1'"));
        // One of its downloads has no row: its stored state stands.
        link(QStringLiteral("v2"), present, QStringLiteral("[%1, 999]").arg(present), QStringLiteral("downloading"));
        // The control case: the same download as v2 but with no absent neighbour, so its stale
        // queued state must be replaced.
        link(QStringLiteral("v3"), present, {}, QStringLiteral("queued"));

        remove({QStringLiteral("v0")}, {gone});

        QCOMPARE(itemColumn(QStringLiteral("v1"), QStringLiteral("state")).toText(), QStringLiteral("skeleton"));
        QCOMPARE(itemColumn(QStringLiteral("v2"), QStringLiteral("state")).toText(), QStringLiteral("downloading"));
        QCOMPARE(itemColumn(QStringLiteral("v3"), QStringLiteral("state")).toText(), QStringLiteral("completed"));
        // v3 alone is completed. The preserved skeleton and downloading states of v1 and v2 count
        // as unfinished, so the execution stays open although each row it links to is completed.
        QCOMPARE(sessionColumn(QStringLiteral("state")).toText(), QStringLiteral("active"));
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionItemPagesTest);
#include "tst_playlist_execution_item_pages.moc"
