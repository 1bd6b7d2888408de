/*
 * Checks what upgrading an older database file does to the rows already in it. Each test hands
 * upgradeAndRead a starting schema version, raw SQL to run and one query; the helper builds a new
 * file, fills it and opens it through AppDatabase, which runs the upgrade. No file is shared
 * between calls, so a test that asks several questions repeats the whole upgrade for each one.
 * Results come back as text, one string per row.
 */
#include "database_test_support.h"

#include "core/database/sqlite_connection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

namespace {
// Builds a file at `version`, adds rows with raw SQL, opens it (which
// upgrades it) and returns the first column of every row of `query`.
QStringList upgradeAndRead(int version, const QStringList& setup, const QString& query)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("old.db"));
    buildFileAtVersion(path, version);
    {
        // The raw connection has its own block so that it is closed before AppDatabase opens the
        // same path. AppDatabase works in exclusive locking mode, and a second open handle could
        // make it fail as busy.
        auto raw = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
        for (const auto& sql : setup)
            raw->execute(sql);
    }
    AppDatabase db(path);
    return runDatabaseJob(db, [query](DatabaseSession& s) {
        QStringList out;
        // Only the first column is read, so a query that needs several values joins them into one
        // string.
        for (const auto& row : s.connection().select(query))
            out << row.at(0).display();
        return out;
    });
}
} // namespace

class DataMigrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sourceIdentityBackfill()
    {
        // The built file has downloads of its own, so they are deleted first to free the ids. Row
        // 1 has a list part and 16 hex digits after __sel_, so all three columns are filled. Row 2
        // has nothing between yt_ and __sel_, and row 3 ends in g, which is no hex digit; both
        // stay NULL. Row 4 gets a kind and a selection but no source id, and row 5 shows that the
        // batch prefix is case-sensitive.
        const QStringList setup = {
            QStringLiteral("DELETE FROM downloads"),
            QStringLiteral("INSERT INTO downloads (id, url, filename, save_path, status, playlist_id) VALUES "
                           "(1, 'u', 'f', '/', 'queued', 'yt_PL1__sel_00112233aabbccdd'), (2, 'u', 'f', '/', 'queued', 'yt___sel_00112233aabbccdd'), "
                           "(3, 'u', 'f', '/', 'queued', 'yt_PL1__sel_00112233aabbccdg'), (4, 'u', 'f', '/', 'queued', 'batch_42'), "
                           "(5, 'u', 'f', '/', 'queued', 'Batch_42')")};
        // Joining NULL with || makes the whole string NULL, so COALESCE turns each missing value
        // into '-'.
        QCOMPARE(upgradeAndRead(26, setup, QStringLiteral("SELECT COALESCE(source_kind, '-') || '|' || COALESCE(source_id, '-') || '|' || COALESCE(source_selection_id, '-') FROM downloads ORDER BY id")),
                 (QStringList{"youtube_playlist|yt_PL1|yt_PL1__sel_00112233aabbccdd", "-|-|-", "-|-|-", "batch|-|batch_42", "-|-|-"}));
    }

    void mediaIdentityAndMembershipRebuild()
    {
        // Download 7 is completed, 8 is still queued and 9 is completed but vaulted. Only 7 gets
        // an asset, 7 and 8 get media items, and 9 gets neither.
        const QStringList setup = {
            QStringLiteral("DELETE FROM downloads"),
            QStringLiteral("INSERT INTO downloads (id, url, filename, save_path, status, is_vaulted) VALUES (7, 'u', 'f', '/m', 'completed', 0), "
                           "(8, 'u', 'g', '/m', 'queued', 0), (9, 'u', 'h', '/m', 'completed', 1)"),
            QStringLiteral("INSERT INTO user_playlists (id, title) VALUES ('p', 'P')"),
            QStringLiteral("INSERT INTO user_playlist_items (playlist_id, download_id, position) VALUES ('p', 7, 0), ('p', 9, 1), ('p', 99, 2)")};
        QCOMPARE(upgradeAndRead(26, setup, QStringLiteral("SELECT id || ':' || availability || ':' || size_bytes FROM physical_assets ORDER BY id")),
                 QStringList{"asset_download_7:available:0"});
        QCOMPARE(upgradeAndRead(26, setup, QStringLiteral("SELECT id FROM media_items ORDER BY id")),
                 (QStringList{"media_download_7", "media_download_8"}));
        // The entries for the vaulted download 9 and for 99, which has no download row, are
        // dropped; 7 keeps position 0.
        QCOMPARE(upgradeAndRead(26, setup, QStringLiteral("SELECT media_item_id || '@' || position FROM user_playlist_items")),
                 QStringList{"media_download_7@0"});
        QCOMPARE(upgradeAndRead(26, setup, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%_v27'")), QStringList());
    }

    void notesAndTagsMoveToMediaItems()
    {
        // A version-30 file already gave every download its media item.
        const QStringList setup = {
            QStringLiteral("UPDATE downloads SET media_item_id = 'media_download_' || id"),
            QStringLiteral("INSERT INTO media_items (id) SELECT media_item_id FROM downloads"),
            QStringLiteral("UPDATE downloads SET user_note = CASE id WHEN 1 THEN ' keep ' ELSE '   ' END"),
            QStringLiteral("INSERT INTO download_tags (download_id, tag) VALUES (1, '  Music '), (1, 'MUSIC'), (1, '  ')")};
        // The note moves untrimmed, while the blank notes of the other downloads give no row.
        QCOMPARE(upgradeAndRead(30, setup, QStringLiteral("SELECT note FROM media_annotations")), QStringList{" keep "});
        // '  Music ' and 'MUSIC' both become music after trimming and lowercasing and merge into
        // one row; the blank tag is dropped.
        QCOMPARE(upgradeAndRead(30, setup, QStringLiteral("SELECT tag FROM media_tags")), QStringList{"music"});
    }

    void libraryTimestampsBecomeSeconds()
    {
        // Numeric text and integers keep their value, a date is read as UTC (00:01:40 after the
        // epoch is 100 seconds), and empty text becomes 0.
        const QStringList setup = {
            QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) VALUES ('a', '123', 5), ('b', '1970-01-01 00:01:40', 5), ('c', '', 5), ('d', 42, 5)")};
        QCOMPARE(upgradeAndRead(33, setup, QStringLiteral("SELECT created_at FROM media_items WHERE id IN ('a', 'b', 'c', 'd') ORDER BY id")),
                 (QStringList{"123", "100", "0", "42"}));
        const QStringList noDate = {QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) VALUES ('x', 'not a date', 5)")};
        // Text that is no date falls back to the time of the upgrade, so only closeness to now can
        // be checked.
        const qint64 upgradedAt = upgradeAndRead(33, noDate, QStringLiteral("SELECT created_at FROM media_items WHERE id = 'x'")).front().toLongLong();
        QVERIFY(qAbs(upgradedAt - QDateTime::currentSecsSinceEpoch()) < 60);
    }

    void executionCanonicalIdsAndNotificationBaseline()
    {
        const QStringList setup = {
            QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_playlist_id, source_url, title, state, selection_mode, default_preset_json) "
                           "VALUES ('done', 'PL1', 'u', 't', 'completed', 'explicit', '{}'), ('live', 'PL2', 'u', 't', 'active', 'explicit', '{}')"),
            QStringLiteral("INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url, position, state) VALUES ('done', 'vid', 'https://v', 0, 'completed')")};
        // Only the completed session is marked as already delivered; the active one keeps NULL.
        QCOMPARE(upgradeAndRead(34, setup, QStringLiteral("SELECT canonical_source_id || '|' || COALESCE(notification_state_json, '-') FROM playlist_execution_sessions ORDER BY id")),
                 (QStringList{"PL1|{\"legacyBaseline\":true,\"delivery\":\"delivered\"}", "PL2|-"}));
        QCOMPARE(upgradeAndRead(34, setup, QStringLiteral("SELECT canonical_media_id || '|' || raw_url FROM playlist_execution_items")),
                 QStringList{"vid|https://v"});
    }

    void downloadMethodOfEarlyFiles()
    {
        // No rows are added here. A single 'api' means that the built file has downloads and that
        // they all got the same value; an empty table would give an empty list.
        QCOMPARE(upgradeAndRead(3, {}, QStringLiteral("SELECT DISTINCT download_method FROM downloads")), QStringList{"api"});
    }
};

KORVEL_TEST_CLASS(DataMigrationTest);
#include "tst_data_migrations.moc"
