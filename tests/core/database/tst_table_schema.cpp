/*
 * Checks the table schema, and the rows and companions built on it, against a temporary database
 * made anew for each test. Some tests work on AppSchema tables alone and compare the generated
 * SQL, the mapped row or the companion text. The others pass a lambda to runDatabaseJob, which
 * hands it a DatabaseSession and returns its result, so the comparing happens outside the job.
 * Writes go in through companions where the column checks are tested and as raw SQL where the
 * constraints of the database are.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

// QTest runs the private slots as tests; a slot ending in _data fills the table that the slot of
// the same name then fetches row by row.
class TableSchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before every test and again for every data row, so no test sees rows that
    // another one left.
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
    }
    // Runs after a failed test as well, so a failed comparison leaves no open database for the
    // next init.
    void cleanup() { m_temp.reset(); }

    void ddlOfAppSettings()
    {
        // The whole statement is compared, so column order, quoting, the key clause and the
        // closing semicolon all count.
        QCOMPARE(AppSchema::table(QStringLiteral("app_settings")).createSql(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS \"app_settings\" (\"key\" TEXT NOT NULL, \"value\" TEXT NOT NULL, PRIMARY KEY (\"key\"));"));
        // A boolean column is an INTEGER limited to 0 and 1 by a check. Only this fragment is
        // searched for, so other columns of the table can change freely.
        QVERIFY(AppSchema::table(QStringLiteral("downloads")).createSql().contains(QStringLiteral("\"is_vaulted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_vaulted\" IN (0, 1))")));
        // An integer key that does not autoincrement still gets the table-level key clause.
        QVERIFY(AppSchema::table(QStringLiteral("download_engine_links")).createSql().endsWith(QStringLiteral("PRIMARY KEY (\"download_id\"));")));
    }

    // A result row maps by column name whether its columns come in table
    // order, in another order or under a prefix.
    void tableRowsMapByName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("table order") << QStringList{QStringLiteral("key"), QStringLiteral("value")} << QString();
        QTest::newRow("other order") << QStringList{QStringLiteral("value"), QStringLiteral("key")} << QString();
        // The prefix is passed without its dot while the names carry it: "s" finds "s.key".
        QTest::newRow("prefixed") << QStringList{QStringLiteral("s.key"), QStringLiteral("s.value")} << QStringLiteral("s");
        QTest::newRow("prefixed, other order") << QStringList{QStringLiteral("s.value"), QStringLiteral("s.key")} << QStringLiteral("s");
    }
    void tableRowsMapByName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, prefix);
        SqlRow row;
        // The value follows the name and not the position: "s.value" gets "dark" even when it
        // comes first. Mapping by position would then return "dark" for the key.
        for (const QString& name : names)
            row.append(name, SqlValue(name.endsWith(QStringLiteral("key")) ? QStringLiteral("theme") : QStringLiteral("dark")));
        const TableRow mapped = TableRow::map(AppSchema::table(QStringLiteral("app_settings")), row, prefix);
        QCOMPARE(mapped.text(QStringLiteral("key")), QStringLiteral("theme"));
        QCOMPARE(mapped.text(QStringLiteral("value")), QStringLiteral("dark"));
    }

    // Rows handed one by one are the rows a whole read returns, in order.
    void eachRowHandsTheRowsInOrder()
    {
        const auto [each, whole] = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            // Written as b, a, c, so the order of insertion differs from the expected a, b, c.
            for (const char* key : {"b", "a", "c"})
                writeSetting(s, QString::fromLatin1(key), QStringLiteral("v"));
            QStringList keys;
            // The IN list limits the read to the three keys written above, whatever else the table
            // holds. The callback fills a local list that is returned soon after, so eachRow must
            // have handed over its last row by the time it returns.
            s.eachRow(QStringLiteral("app_settings"), QStringLiteral("WHERE key IN ('a', 'b', 'c') ORDER BY key"), {},
                      [&keys](TableRow&& row) { keys << row.text(QStringLiteral("key")); });
            QStringList read;
            for (const TableRow& row : s.rows(QStringLiteral("app_settings"), QStringLiteral("WHERE key IN ('a', 'b', 'c') ORDER BY key")))
                read << row.text(QStringLiteral("key"));
            return std::pair(keys, read);
        });
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(each, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(whole, each);
    }

    // The id is absent here too, yet the reason in the message names status alone, because a
    // missing id is no obstacle to an insert.
    void insertWithoutStatusNamesOnlyThatField()
    {
        Companion c(AppSchema::table(QStringLiteral("downloads")));
        c.set(QStringLiteral("url"), QStringLiteral("u")).set(QStringLiteral("filename"), QStringLiteral("f")).set(QStringLiteral("save_path"), QStringLiteral("/s"));
        try {
            runDatabaseJob(m_temp->db, [c](DatabaseSession& s) { return insertDownloadRow(s, c); });
            QFAIL("insert without status was accepted");
        } catch (const InvalidDataException& e) {
            // The text lists the fields in table order and prints an unset one as Value.absent(),
            // so it starts with the id although only url, filename and save_path were set.
            QVERIFY(e.message().startsWith(QStringLiteral("Sorry, DownloadsCompanion(id: Value.absent(), url: Value(u)")));
            QVERIFY(e.message().endsWith(QStringLiteral(" cannot be used for that because: \n• status: This value was required, but isn't present\n")));
        }
        // The refused insert must leave no row behind.
        QCOMPARE(runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return s.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(); }), 0);
    }

    // An explicit null is not the same as an unset column. Here url holds a null SqlValue and is
    // refused, while columns never set on the companion raise no complaint in the second half.
    void updateSettingNonNullableToNullFails()
    {
        Companion c(AppSchema::table(QStringLiteral("downloads")));
        c.set(QStringLiteral("url"), SqlValue());
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, verifyWrite(c, false));
        // next_check_at accepts null. The last call needs no assertion, since an exception leaving
        // the slot fails the test.
        Companion ok(AppSchema::table(QStringLiteral("subscribed_channels")));
        ok.set(QStringLiteral("is_paused"), true).set(QStringLiteral("next_check_at"), SqlValue());
        verifyWrite(ok, false);
    }

    void insertDefaults()
    {
        // The row is read back after the insert, so the values compared are those stored and not
        // those of the companion.
        const auto row = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 id = insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1")));
            // Dereferencing the optional relies on the row inserted just above in the same job.
            return *s.singleRow(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {id});
        });
        QCOMPARE(row.integer(QStringLiteral("total_bytes")), 0);
        QCOMPARE(row.text(QStringLiteral("platform")), QStringLiteral("unknown"));
        QCOMPARE(row.text(QStringLiteral("download_method")), QStringLiteral("unknown"));
        QCOMPARE(row.text(QStringLiteral("user_note")), QString());
        QCOMPARE(row.boolean(QStringLiteral("history_visible")), true);
        QCOMPARE(row.boolean(QStringLiteral("is_vaulted")), false);
        // optText keeps null apart from a text: an unset title comes back as nullopt.
        QCOMPARE(row.optText(QStringLiteral("title")), std::nullopt);
        // The media item id is built from the download's own id, so download 1 belongs to
        // media_download_1.
        QCOMPARE(row.text(QStringLiteral("media_item_id")), QStringLiteral("media_download_%1").arg(row.integer(QStringLiteral("id"))));
        // The creation time is set during the insert, so it can only be compared with a tolerance,
        // here under a minute in either direction.
        QVERIFY(qAbs(row.dateTime(QStringLiteral("created_at")).secsTo(QDateTime::currentDateTime())) < 60);
        const auto json = row.toJson();
        // The JSON holds milliseconds cut to whole seconds, so the last three digits are zero, as
        // in 1700000000000.
        QCOMPARE(json["createdAt"].get<qint64>() % 1000, 0);
        QVERIFY(row.toString().startsWith(QStringLiteral("Download(id: ")));
    }

    // Each statement is valid SQL that breaks a rule of the schema. They run as raw SQL, past the
    // companion checks, so the database itself has to refuse them.
    void constraintsRefuseBadRows_data()
    {
        QTest::addColumn<QString>("sql");
        // Needs an existing download: an UPDATE that matches no row checks nothing and succeeds.
        QTest::newRow("bool check") << "UPDATE downloads SET is_watched = 2";
        // An operation must name a download or a collection, but not both; the next row leaves out
        // both.
        QTest::newRow("operation targets both") << "INSERT INTO library_file_operations (id, kind, phase, download_id, collection_id) VALUES ('o', 'k', 'p', 1, 'c')";
        QTest::newRow("operation targets neither") << "INSERT INTO library_file_operations (id, kind, phase) VALUES ('o', 'k', 'p')";
        QTest::newRow("second revision row") << "INSERT INTO download_history_revisions (id) VALUES (2)";
        // The SELECT takes the item id from the asset that came with the inserted download.
        // Without such an asset it would insert nothing and raise no error.
        QTest::newRow("second asset") << "INSERT INTO physical_assets (id, media_item_id, path, filename) SELECT 'other', media_item_id, '/', 'f' FROM physical_assets";
        // The execution_id 'none' names a session that does not exist.
        QTest::newRow("item without session") << "INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url, position, state) VALUES ('none', 'v', 'u', 0, 'skeleton')";
        // The two rows differ in id and name and share only name_key, so the key alone makes them
        // collide.
        QTest::newRow("root name twice") << "INSERT INTO library_collections (id, name, name_key) VALUES ('a', 'A', 'k'), ('b', 'B', 'k')";
    }

    void constraintsRefuseBadRows()
    {
        QFETCH(QString, sql);
        // Gives the UPDATE a row to hit and the second asset a first one to collide with.
        runDatabaseJob(m_temp->db, [](DatabaseSession& s) { insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1"))); });
        QVERIFY_THROWS_EXCEPTION(SqliteException, runDatabaseJob(m_temp->db, [sql](DatabaseSession& s) { s.connection().execute(sql); }));
    }

    // Follows one download's dependants through its deletion: rows tied to the download go, the
    // collection assignment stays without its download, and the tag on the media item stays
    // untouched.
    void deletingDownloadCascadesAndNulls()
    {
        const auto counts = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 id = insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1")));
            auto& c = s.connection();
            c.execute(QStringLiteral("INSERT INTO library_collections (id, name, name_key) VALUES ('col', 'C', 'c')"));
            // The assignment names both the media item and the download, so it still has an owner
            // once download_id becomes null.
            c.execute(QStringLiteral("INSERT INTO library_collection_assignments (media_item_id, download_id, collection_id) VALUES (?1, ?2, 'col')"),
                      {QStringLiteral("media_download_%1").arg(id), id});
            c.execute(QStringLiteral("INSERT INTO media_tags (media_item_id, tag) VALUES (?1, 'music')"), {QStringLiteral("media_download_%1").arg(id)});
            c.execute(QStringLiteral("INSERT INTO download_tags (download_id, tag) VALUES (?1, 'music')"), {id});
            c.execute(QStringLiteral("INSERT INTO download_engine_links (download_id, command_id) VALUES (?1, 'cmd')"), {id});
            s.remove(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {id});
            return QList<qint64>{c.scalar(QStringLiteral("SELECT COUNT(*) FROM download_tags")).toInt(),
                                 c.scalar(QStringLiteral("SELECT COUNT(*) FROM download_engine_links")).toInt(),
                                 c.scalar(QStringLiteral("SELECT COUNT(*) FROM library_collection_assignments WHERE download_id IS NULL")).toInt(),
                                 c.scalar(QStringLiteral("SELECT COUNT(*) FROM media_tags WHERE tag = 'music'")).toInt()};
        });
        // In order: no download tags, no engine links, one assignment with a null download and one
        // media tag.
        QCOMPARE(counts, (QList<qint64>{0, 0, 1, 1}));
    }

    // The text form prints unset fields as well, while toColumns holds only what was set.
    void companionTextForm()
    {
        Companion c(AppSchema::table(QStringLiteral("vault_capacity_locks")));
        c.set(QStringLiteral("id"), 1);
        QCOMPARE(c.toString(), QStringLiteral("VaultCapacityLocksCompanion(id: Value(1), revision: Value.absent())"));
        Companion tags(AppSchema::table(QStringLiteral("media_tags")));
        // With nothing set the text still runs through to rowid, but there is no column to write.
        QVERIFY(tags.toString().endsWith(QStringLiteral("rowid: Value.absent())")));
        QVERIFY(tags.toColumns().empty());
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

// The moc include below is needed because a class with Q_OBJECT is declared in a source file.
KORVEL_TEST_CLASS(TableSchemaTest);
#include "tst_table_schema.moc"
