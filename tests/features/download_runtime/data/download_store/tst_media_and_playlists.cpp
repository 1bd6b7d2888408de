/*
 * Covers the SQL behind media tags, notes, file locations and user playlists, and the notifier
 * that streams the tags of downloads. Each test gets a new temporary database with three completed
 * downloads, and most do their work inside database jobs that return plain values, so the checks
 * run outside the job. Several tests write through the download id and read through the media id,
 * or the other way round, because both must lead to the same data. Errors thrown inside a job are
 * expected to reach the caller.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "core/database/app_schema.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/download_tags_map.h"
#include "features/download_runtime/data/download_store/media_queries.h"
#include "features/download_runtime/data/download_store/media_watches.h"
#include "features/download_runtime/data/download_store/user_playlist_queries.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::testing;

namespace {
// Builds the media id that belongs to a download: 7 gives `media_download_7`. The tests count on
// this scheme to reach the media side of a row they inserted as a download.
QString mediaOf(qint64 id) { return QStringLiteral("media_download_%1").arg(id); }

} // namespace

class MediaAndPlaylistTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function, so ids and rows never carry over from one test
    // to the next.
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
        m_ids = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            QList<qint64> ids;
            for (int i = 0; i < 3; ++i)
                ids << DownloadSql::insertDownload(s, downloadInsert(QStringLiteral("https://x/%1").arg(i), QStringLiteral("completed")));
            return ids;
        });
    }
    void cleanup() { m_temp.reset(); }

    void tagsAreNormalisedOnBothSides()
    {
        const qint64 id = m_ids[0];
        const auto tags = runDatabaseJob(m_temp->db, [id](DatabaseSession& s) {
            // The first two spellings both become `music` and are stored once; the blank one adds
            // nothing.
            MediaSql::insertMediaTag(s, mediaOf(id), QStringLiteral("  Music "));
            MediaSql::insertMediaTag(s, mediaOf(id), QStringLiteral("MUSIC"));
            MediaSql::insertMediaTag(s, mediaOf(id), QStringLiteral("   "));
            // The media side and the download side each report one `music`, which makes the two
            // entries expected below.
            const QStringList before = MediaSql::mediaTags(s, mediaOf(id)) + MediaSql::getTagsForDownload(s, id);
            // The deletion normalises its argument as well. If it did not, the odd spelling would
            // match nothing and the final reading would add two more entries.
            MediaSql::deleteMediaTag(s, mediaOf(id), QStringLiteral(" mUsic  "));
            return before + MediaSql::mediaTags(s, mediaOf(id)) + MediaSql::getTagsForDownload(s, id);
        });
        QCOMPARE(tags, (QStringList{"music", "music"}));
    }

    void notesAndWatches()
    {
        const qint64 id = m_ids[0];
        QStringList notes;
        auto watch = MediaSql::watchMediaNote(m_temp->db, mediaOf(id), [&](const QString& n) { notes << n; });
        // Letting the watch settle after each step gives each state its own delivery; without it,
        // the note could be set and cleared before the watch had read it.
        settle(m_temp->db);
        // This note is saved through the download and the next one through the media item, while
        // the watch follows only the media item: the first must reach the watch, the second must
        // clear the download's column.
        runDatabaseJob(m_temp->db, [id](DatabaseSession& s) { MediaSql::saveUserNote(s, id, QStringLiteral("first")); });
        settle(m_temp->db);
        runDatabaseJob(m_temp->db, [id](DatabaseSession& s) { MediaSql::saveMediaNote(s, mediaOf(id), QString()); });
        settle(m_temp->db);
        QCOMPARE(notes, (QStringList{QString(), "first", QString()}));
        QCOMPARE(runDatabaseJob(m_temp->db, [id](DatabaseSession& s) { return DownloadSql::getDownloadById(s, id)->text(QStringLiteral("user_note")); }), QString());
    }

    void deleteDownloadWithMediaTwice()
    {
        const qint64 id = m_ids[0];
        const auto counts = runDatabaseJob(m_temp->db, [id](DatabaseSession& s) {
            MediaSql::insertMediaTag(s, mediaOf(id), QStringLiteral("a"));
            UserPlaylistSql::createUserPlaylistWithDownloads(s, {id}, QStringLiteral("user_p"), QStringLiteral("P"));
            MediaSql::deleteDurableMediaAndDownload(s, id, true);
            // The second call finds the download and its media already gone and must pass without
            // throwing.
            MediaSql::deleteDurableMediaAndDownload(s, id, true);
            auto& c = s.connection();
            // The first two counts look for this media item only. The last two cover whole tables,
            // which works because the playlist entry and the tag added above are the only ones in
            // this database.
            return QList<qint64>{c.scalar(QStringLiteral("SELECT COUNT(*) FROM media_items WHERE id = ?1"), {mediaOf(id)}).toInt(),
                                 c.scalar(QStringLiteral("SELECT COUNT(*) FROM physical_assets WHERE media_item_id = ?1"), {mediaOf(id)}).toInt(),
                                 c.scalar(QStringLiteral("SELECT COUNT(*) FROM user_playlist_items")).toInt(),
                                 c.scalar(QStringLiteral("SELECT COUNT(*) FROM download_tags")).toInt()};
        });
        QCOMPARE(counts, (QList<qint64>{0, 0, 0, 0}));
    }

    void locationErrorsRollBack()
    {
        const qint64 id = m_ids[0];
        try {
            runDatabaseJob(m_temp->db, [id](DatabaseSession& s) {
                // With the asset row gone, the move below has a download to update but no asset,
                // which is the case that must be reported.
                s.remove(QStringLiteral("physical_assets"), QStringLiteral("media_item_id = ?1"), {mediaOf(id)});
                MediaSql::updateDownloadAndMediaAssetLocation(s, id, QStringLiteral("moved.mp4"), QStringLiteral("/elsewhere"));
            });
            QFAIL("a lost asset was not reported");
        } catch (const DatabaseStateError& e) {
            QCOMPARE(e.code(), QStringLiteral("physical_asset_location_update_failed"));
        }
        // The exception must undo the whole job: the file name is still `file.mp4`, not
        // `moved.mp4`.
        QCOMPARE(runDatabaseJob(m_temp->db, [id](DatabaseSession& s) { return DownloadSql::getDownloadById(s, id)->text(QStringLiteral("filename")); }), QStringLiteral("file.mp4"));
        QVERIFY_THROWS_EXCEPTION(DatabaseStateError, runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            MediaSql::relinkMediaAsset(s, QStringLiteral("f"), QStringLiteral("media_unknown"), QStringLiteral("/"), 1);
        }));
        // The same call with an id that none of the three downloads has must fail too, and not
        // pass as an update of zero rows.
        QVERIFY_THROWS_EXCEPTION(DatabaseStateError, runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            MediaSql::updateDownloadAndMediaAssetLocation(s, 999, QStringLiteral("f"), QStringLiteral("/"));
        }));
    }

    void playlistAppendRemoveAndReorder()
    {
        const auto ids = m_ids;
        const auto result = runDatabaseJob(m_temp->db, [ids](DatabaseSession& s) {
            QStringList out;
            // The repeated id counts once, so three ids give 2 new entries. Adding a present
            // member next gives 0, and the third download, added by its media id, gives 1.
            out << QString::number(UserPlaylistSql::createUserPlaylistWithDownloads(s, {ids[0], ids[1], ids[1]}, QStringLiteral("user_p"), QStringLiteral("P")));
            out << QString::number(UserPlaylistSql::addDownloadsToUserPlaylist(s, {ids[0]}, QStringLiteral("user_p")));
            out << QString::number(UserPlaylistSql::addMediaItemsToUserPlaylist(s, {mediaOf(ids[2])}, QStringLiteral("user_p")));
            // Reads the revision without naming a playlist, which is enough as long as this test
            // creates just one. It gives 2 after the additions, 3 after the removal, and the
            // reorder returns 4.
            const auto revision = [&] { return s.connection().scalar(QStringLiteral("SELECT revision FROM user_playlists")).toInt(); };
            out << QString::number(revision());
            out << QString::number(UserPlaylistSql::removeMediaItemFromUserPlaylist(s, mediaOf(ids[1]), QStringLiteral("user_p")));
            out << QString::number(revision());
            // The order given is partial and holds a stranger. The unknown id is skipped, the
            // named member moves to position 0, and the first download, which was not named,
            // follows at 1.
            const qint64 next = UserPlaylistSql::reorderUserPlaylistByMediaAtRevision(s, revision(), {mediaOf(ids[2]), QStringLiteral("not_a_member")}, QStringLiteral("user_p"));
            out << QString::number(next);
            try {
                // `next - 1` is 3 while the playlist stands at 4, so a caller with an outdated
                // view gets a conflict and the order stays as it was.
                UserPlaylistSql::reorderUserPlaylistByMediaAtRevision(s, next - 1, {}, QStringLiteral("user_p"));
                out << QStringLiteral("no conflict");
            } catch (const PlaylistRevisionConflict&) {
                out << QStringLiteral("conflict");
            }
            // Positions must run from 0 without a gap, although the second download was removed in
            // between.
            for (const auto& entry : UserPlaylistSql::getUserPlaylistDetailPage(s, QStringLiteral("user_p"), 10))
                out << entry.mediaItemId + QLatin1Char('@') + QString::number(entry.position);
            return out;
        });
        QCOMPARE(result, (QStringList{"2", "0", "1", "2", "1", "3", "4", "conflict",
                                      mediaOf(m_ids[2]) + "@0", mediaOf(m_ids[0]) + "@1"}));
    }

    void playlistPageArguments()
    {
        // Page sizes of 201 for summaries and 501 for details are refused with an argument error,
        // not cut down silently.
        QVERIFY_THROWS_EXCEPTION(DatabaseArgumentError, runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return UserPlaylistSql::getUserPlaylistSummaryPage(s, 201).size(); }));
        QVERIFY_THROWS_EXCEPTION(DatabaseArgumentError, runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return UserPlaylistSql::getUserPlaylistDetailPage(s, QStringLiteral("p"), 501).size(); }));
        // A date given while the argument after it stays empty is refused: the two only work as a
        // pair.
        QVERIFY_THROWS_EXCEPTION(DatabaseArgumentError, runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            return UserPlaylistSql::getUserPlaylistSummaryPage(s, 10, {}, {}, QDateTime::currentDateTime(), {}).size();
        }));
        QVERIFY_THROWS_EXCEPTION(DatabaseStateError, runDatabaseJob(m_temp->db, [](DatabaseSession& s) { UserPlaylistSql::reorderUserPlaylist(s, {}, QStringLiteral("none")); }));
        const auto page = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            UserPlaylistSql::upsertUserPlaylist(s, QStringLiteral("user_a"), QStringLiteral("ROCK"));
            // This media item is inserted bare, with no download or asset behind it. It still
            // counts as a member, but shows up as one unavailable entry, marked `missing`, with an
            // empty file name and no title.
            s.connection().execute(QStringLiteral("INSERT INTO media_items (id) VALUES ('media_loose')"));
            UserPlaylistSql::addMediaItemsToUserPlaylist(s, {QStringLiteral("media_loose")}, QStringLiteral("user_a"));
            // The search text is trimmed and compared without regard to case, so ` rock ` finds
            // `ROCK`.
            const auto summary = UserPlaylistSql::getUserPlaylistSummaryPage(s, 5, {}, QStringLiteral(" rock "));
            const auto detail = UserPlaylistSql::getUserPlaylistDetailPage(s, QStringLiteral("user_a"), 5);
            return QStringList{QString::number(summary.size()), QString::number(summary.front().unavailableCount), detail.front().availability,
                               detail.front().filename, QString::number(detail.front().title.has_value())};
        });
        QCOMPARE(page, (QStringList{"1", "1", "missing", "", "0"}));
    }

    void tagsStreamLive() {
        QTemporaryDir dir;
        const auto database = std::make_shared<AppDatabase>(dir.filePath("k.db"));
        // The notifier exists before any row is written, so the tag has to reach it as a change.
        DownloadTagsMapNotifier tags(database);
        const auto run = [&](auto job) {
            // The coroutine lambda captures nothing and takes the database and the job as
            // parameters. Parameters are kept in the coroutine frame, whereas captures would live
            // in a temporary closure that is gone once the call expression ends.
            return waitTask([](std::shared_ptr<AppDatabase> on, decltype(job) work) -> QCoro::Task<qint64> {
                // The pending call is stored in a local first, so it belongs to the frame while it
                // is awaited.
                auto call = on->run(std::move(work));
                co_return co_await std::move(call);
            }(database, std::move(job)));
        };
        const qint64 id = run([](DatabaseSession& s) {
            Companion row(AppSchema::table("downloads"));
            row.set("url", "https://e.example/v")
                .set("filename", "v.mp4")
                .set("save_path", "/v")
                .set("status", "completed");
            return DownloadSql::insertDownload(s, row);
        });
        run([id](DatabaseSession& s) {
            Companion tag(AppSchema::table("download_tags"));
            tag.set("download_id", id).set("tag", "music");
            return s.insert(tag);
        });
        // Delivery depends on the event loop, so the state is polled until the map holds the one
        // download with its tag.
        QTRY_COMPARE(tags.state(), (DownloadTagsMap{{id, QStringList{"music"}}}));
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
    // Ids of the three downloads in the order of insertion, filled again by `init` for each test.
    QList<qint64> m_ids;
};

KORVEL_TEST_CLASS(MediaAndPlaylistTest);
#include "tst_media_and_playlists.moc"
