/*
 * Checks that files of each older schema version end up with the same schema as a newly created
 * one and keep their rows. A snapshot of a fresh file is taken once and serves as the reference.
 * The tests then build an old, newer or half-converted file, let AppDatabase open it through a
 * first job, close it, and inspect the result over a plain connection. All files lie in one shared
 * folder, so each test needs file names of its own.
 */
#include "database_test_support.h"

#include "core/database/schema_manager.h"
#include "core/database/sqlite_connection.h"
#include "core/logging/app_logger.h"
#include "core/utils/text_folding.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

namespace {
// Reads the version from the file over a separate connection, independent of what AppDatabase
// reports about itself.
int userVersion(const QString& path)
{
    auto db = SqliteConnection::open(path, SqliteConnection::Mode::readOnly);
    return int(db->scalar(QStringLiteral("PRAGMA user_version")).toInt());
}

// Upgraded files keep the unique index that gave media_item_id its uniqueness.
SchemaSnapshot withoutUpgradeIndex(SchemaSnapshot s)
{
    // Works on a copy, so the caller's snapshot stays complete. Fresh files lack this index, and
    // without removing it an upgraded file could never equal the reference.
    s.indexes.remove(QStringLiteral("downloads_media_item_id_uq"));
    return s;
}

// Has to return void, because QCOMPARE and QFAIL leave the function with a plain return. They
// leave only this helper: the failure is recorded, but the calling test carries on with its next
// line.
void compareSchemas(const SchemaSnapshot& actual, const SchemaSnapshot& expected)
{
    // Table names are compared first, so the loop below deals only with tables present on both
    // sides and can name the columns that differ, in the form "downloads: missing x; extra y".
    QCOMPARE(actual.columns.keys(), expected.columns.keys());
    for (auto it = expected.columns.cbegin(); it != expected.columns.cend(); ++it) {
        const auto missing = it.value() - actual.columns.value(it.key());
        const auto extra = actual.columns.value(it.key()) - it.value();
        if (!missing.isEmpty() || !extra.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1: missing %2; extra %3")
                                 .arg(it.key(), QStringList(missing.values()).join(QStringLiteral(", ")),
                                      QStringList(extra.values()).join(QStringLiteral(", ")))));
    }
    // Comparing the names before the definitions makes a missing index show up by name.
    QCOMPARE(actual.indexes.keys(), expected.indexes.keys());
    QCOMPARE(actual.indexes, expected.indexes);
    QCOMPARE(actual.triggers, expected.triggers);
}
} // namespace

class SchemaUpgradeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        auto db = SqliteConnection::open(createFreshFile(m_folder.path()), SqliteConnection::Mode::readOnly);
        m_fresh = snapshot(*db);
        // Fixed counts guard the reference itself: an empty or partial snapshot would make the
        // later comparisons worthless. Adding a table, index or trigger to the schema means
        // changing the number here.
        QCOMPARE(m_fresh.columns.size(), 26);
        QCOMPARE(m_fresh.indexes.size(), 40);
        QCOMPARE(m_fresh.triggers.size(), 16);
    }

    void upgradesEveryOldVersion_data()
    {
        QTest::addColumn<int>("version");
        // Runs up to the version before the current one, so raising kSchemaVersion adds a case by
        // itself, for which buildFileAtVersion must be able to produce a file.
        for (int v = 1; v < AppDatabase::kSchemaVersion; ++v)
            QTest::addRow("v%d", v) << v;
    }

    void upgradesEveryOldVersion()
    {
        QFETCH(int, version);
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("old%1.db").arg(version));
        buildFileAtVersion(path, version);
        {
            // The block ends the AppDatabase before the file is opened directly. The job does
            // double duty: it makes the database open and upgrade the file, and it shows that both
            // downloads survive and count as visible under the newer columns.
            AppDatabase db(path);
            const auto downloads = runDatabaseJob(db, [](DatabaseSession& s) { return s.rows(QStringLiteral("downloads"), QStringLiteral("WHERE is_vaulted = 0 AND history_visible = 1")); });
            QCOMPARE(int(downloads.size()), 2);
            QCoro::waitFor(db.close());
        }
        QCOMPARE(userVersion(path), AppDatabase::kSchemaVersion);
        auto db = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
        compareSchemas(withoutUpgradeIndex(snapshot(*db)), m_fresh);
        // withoutUpgradeIndex hides this index from the comparison, so its presence needs a check
        // of its own. It is required for files that start at 27 or below; 28 and later are not
        // checked.
        if (version <= 27)
            QVERIFY(snapshot(*db).indexes.contains(QStringLiteral("downloads_media_item_id_uq")));

        // Running the whole sequence again over its own result changes nothing.
        AppLogger quiet(QStringLiteral("korvel"), [this] { return m_folder.path(); }, std::make_shared<SystemClock>());
        SchemaManager(*db, quiet).upgrade(version, 45);
        compareSchemas(withoutUpgradeIndex(snapshot(*db)), m_fresh);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 2);
    }

    void newerFileKeepsItsVersion()
    {
        const QString path = createFreshFile(m_folder.path(), QStringLiteral("newer.db"));
        // Marks an otherwise current file as one version ahead. The connection is a temporary that
        // ends with the statement, before AppDatabase opens the file.
        SqliteConnection::open(path, SqliteConnection::Mode::readWrite)->execute(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::kSchemaVersion + 1));
        AppDatabase db(path);
        runDatabaseJob(db, [](DatabaseSession& s) { writeSetting(s, QStringLiteral("k"), QStringLiteral("v")); });
        // A newer file is opened and written to as it is. The version must not be lowered, neither
        // in what the database reports nor in the file after closing.
        QCOMPARE(db.openedVersion(), AppDatabase::kSchemaVersion + 1);
        QCoro::waitFor(db.close());
        QCOMPARE(userVersion(path), AppDatabase::kSchemaVersion + 1);
    }

    void interruptedMembershipRenameFinishesAtNextOpen()
    {
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("interrupted.db"));
        buildFileAtVersion(path, 27);
        {
            // A crash right after the renames of the version-28 rebuild.
            auto raw = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
            // Gives download 1 a membership before the rename, so that afterwards the only copy of
            // it sits in the _v27 table. If the next opening merely created empty tables, this row
            // would be lost.
            raw->execute(QStringLiteral("INSERT INTO library_collections (id, name, name_key) VALUES ('col_1', 'A', 'a')"));
            raw->execute(QStringLiteral("INSERT INTO library_collection_assignments (download_id, collection_id) VALUES (1, 'col_1')"));
            raw->execute(QStringLiteral("ALTER TABLE library_collection_assignments RENAME TO library_collection_assignments_v27"));
            raw->execute(QStringLiteral("ALTER TABLE user_playlist_items RENAME TO user_playlist_items_v27"));
        }
        AppDatabase db(path);
        // The result is not needed; the job is there to open the file and so finish the
        // interrupted step.
        runDatabaseJob(db, [](DatabaseSession& s) { return s.rows(QStringLiteral("downloads"), QStringLiteral("WHERE is_vaulted = 0 AND history_visible = 1")); });
        const auto assigned = runDatabaseJob(db, [](DatabaseSession& s) {
            return s.connection().scalar(QStringLiteral("SELECT media_item_id FROM library_collection_assignments WHERE collection_id = 'col_1'")).toText();
        });
        // The old row named its member by download_id 1, the rebuilt table by media item, so the
        // value must have been translated to media_download_1.
        QCOMPARE(assigned, QStringLiteral("media_download_1"));
        QCoro::waitFor(db.close());
        auto raw = SqliteConnection::open(path, SqliteConnection::Mode::readOnly);
        compareSchemas(withoutUpgradeIndex(snapshot(*raw)), m_fresh);
    }

    void journalRowsOutliveTheThirdOwner()
    {
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("journal45.db"));
        buildFileAtVersion(path, 45);
        SqliteConnection::open(path, SqliteConnection::Mode::readWrite)
            ->execute(QStringLiteral("INSERT INTO library_file_operations (id, kind, download_id, old_path, new_path, phase) "
                                     "VALUES ('op1', 'download_move', 1, '/r/a.mp4', '/r/c/a.mp4', 'prepared')"));
        AppDatabase db(path);
        const QString kept = runDatabaseJob(db, [](DatabaseSession& s) {
            return s.connection().scalar(QStringLiteral("SELECT kind || ':' || download_id FROM library_file_operations")).toText();
        });
        // The upgrade has to carry over an operation that was still pending, with its kind and its
        // owner.
        QCOMPARE(kept, QStringLiteral("download_move:1"));
        // Tries one row with the given values for download, collection and media item, in that
        // order, and tells whether the database took it. The random id keeps a clash of primary
        // keys from being mistaken for a refused combination of owners.
        const auto insert = [&](const char* owners) {
            return runCatchingSync([&] {
                runDatabaseJob(db, [owners](DatabaseSession& s) {
                    s.connection().execute(QStringLiteral("INSERT INTO library_file_operations (id, kind, download_id, collection_id, "
                                                          "media_item_id, phase) VALUES (lower(hex(randomblob(8))), 'media_move', %1, 'prepared')")
                                               .arg(QLatin1String(owners)));
                });
            }).isSuccess();
        };
        // A media item alone is accepted as owner. Two owners at once, or none, are refused.
        QVERIFY(insert("NULL, NULL, 'media_1'"));
        QVERIFY(!insert("NULL, 'col_1', 'media_1'"));
        QVERIFY(!insert("NULL, NULL, NULL"));
        QCoro::waitFor(db.close());
    }

    void alreadyAppliedDdlErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applied");
        // The text is recognised inside a longer message and in any letter case. A missing table
        // must not count as already applied, since that would pass over a real failure.
        QTest::newRow("duplicate column") << "SqliteException(1): duplicate column name: thumbnail" << true;
        QTest::newRow("table exists") << "TABLE downloads ALREADY EXISTS" << true;
        QTest::newRow("index exists") << "index idx_a already exists" << true;
        QTest::newRow("no such table") << "no such table: downloads" << false;
    }

    void alreadyAppliedDdlErrors()
    {
        QFETCH(QString, text);
        QFETCH(bool, applied);
        QCOMPARE(SchemaManager::isAlreadyAppliedDdlError(text), applied);
    }

    void camelToSnake()
    {
        QCOMPARE(SchemaManager::camelToSnake(QStringLiteral("requestedPlayerPlaylistName")), QStringLiteral("requested_player_playlist_name"));
        // A run of capitals gets one underscore, in front of its first letter: "aBCd" becomes
        // a_bcd and not a_b_cd.
        QCOMPARE(SchemaManager::camelToSnake(QStringLiteral("aBCd")), QStringLiteral("a_bcd"));
    }

private:
    QTemporaryDir m_folder;
    // Filled in initTestCase and only read afterwards, as the expected side of each schema
    // comparison.
    SchemaSnapshot m_fresh;

    // Titles and file names stored before their folded forms existed get
    // them at the upgrade, and every later write keeps them folded.
    void foldedNamesAreFilledAndKept()
    {
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("folded.db"));
        buildFileAtVersion(path, AppDatabase::kSchemaVersion - 1);
        SqliteConnection::open(path, SqliteConnection::Mode::readWrite)
            ->execute(QStringLiteral("UPDATE downloads SET title = 'ÉCOLE Привет' WHERE id = 1"));
        AppDatabase db(path);
        const auto folded = [&](const QString& sql) {
            return runDatabaseJob(db, [sql](DatabaseSession& s) { return s.connection().scalar(sql).toText(); });
        };
        QCOMPARE(folded(QStringLiteral("SELECT title_folded FROM downloads WHERE id = 1")), QStringLiteral("école привет"));
        runDatabaseJob(db, [](DatabaseSession& s) {
            s.connection().execute(QStringLiteral("UPDATE downloads SET title = 'Straße' WHERE id = 1"));
            s.connection().execute(QStringLiteral("UPDATE downloads SET title = 'Zwei' WHERE id = 2"));
            s.connection().execute(QStringLiteral("INSERT INTO media_items (id) VALUES ('m1')"));
            s.connection().execute(QStringLiteral("INSERT INTO physical_assets (id, media_item_id, path, filename) "
                                                  "VALUES ('a1', 'm1', '/m', 'ÖL.mp4')"));
        });
        QCOMPARE(folded(QStringLiteral("SELECT title_folded FROM downloads WHERE id = 1")), foldForSearch(QStringLiteral("Straße")));
        QCOMPARE(folded(QStringLiteral("SELECT title_folded FROM downloads WHERE id = 2")), QStringLiteral("zwei"));
        QCOMPARE(folded(QStringLiteral("SELECT filename_folded FROM physical_assets")), QStringLiteral("öl.mp4"));
        QCoro::waitFor(db.close());
    }
};

KORVEL_TEST_CLASS(SchemaUpgradeTest);
#include "tst_schema_upgrade.moc"
