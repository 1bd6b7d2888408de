/*
 * Follows which of a set of watched URLs the playlist execution tables hold, using a real database
 * file. Each test gets a new database from init(), and cleanup() closes and deletes it. insert()
 * writes a row through the database session and names the table it touches; the open watch is then
 * expected to call back with the full set of matches, not just the new one.
 */
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/downloads/data/database_accepted_source_urls.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

// The execution tables of a real database file, read through the watch the
// pending clipboard history follows.
class AcceptedSourceUrlsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Null once a test has closed the database itself, which is why cleanup() checks it first.
    std::shared_ptr<AppDatabase> m_db;

    void insert(const QString& table, const QString& sql, const QString& url) {
        // The values are passed as parameters, not captured, because a coroutine copies its
        // parameters into its own frame while captures stay behind in the lambda object.
        // waitTask() returns only when the row is written.
        waitTask([](std::shared_ptr<AppDatabase> on, QString into, QString statement,
                    QString value) -> QCoro::Task<> {
            auto job = [into, statement, value](DatabaseSession& s) {
                s.connection().write(TableChange::insert, into, statement, {value});
            };
            co_await on->run(std::move(job));
        }(m_db, table, sql, url));
    }

private Q_SLOTS:
    void init() { m_db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(u"korvel.db"_s)); }
    void cleanup() {
        if (m_db)
            QCoro::waitFor(m_db->close());
        // The directory is shared by all tests of the class, so the database is closed and
        // released before its file is removed, and the next init() starts empty at the same path.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(u"korvel.db"_s));
    }

    // The executions' tables answer which URLs they hold, and answer again when they change.
    void executionsTellWhichUrlsTheyHold() {
        DatabaseAcceptedSourceUrls accepted(m_db);
        QList<QSet<QString>> answers;
        const auto record = [&answers](QSet<QString> urls) { answers << urls; };
        // A blank URL leaves nothing to look for. The single empty answer comes before watch()
        // returns, so the comparison needs no waiting.
        const auto none = accepted.watch({u"  "_s}, record);
        QCOMPARE(answers, (QList<QSet<QString>>{{}}));
        answers.clear();

        const QString page = u"https://www.example.com/playlist?list=1"_s;
        const QString item = u"https://www.example.com/watch?v=2"_s;
        // The leading space is trimmed, as the later answers contain `item` without it. The third
        // URL is never inserted and so must not turn up in an answer.
        const auto handle = accepted.watch({page, u" "_s + item, u"https://other"_s}, record);
        // Waits for the first, empty answer before inserting, so the later answers can be put down
        // to the inserted rows.
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(answers.last().isEmpty());
        insert(u"playlist_execution_sessions"_s,
               u"INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode, "
               "default_preset_json) VALUES ('s1', ?, 't', 'running', 'all', '{}')"_s,
               page);
        QTRY_COMPARE(answers.last(), QSet<QString>{page});
        // The item's canonical URL differs from the watched one, so this match comes from raw_url
        // alone.
        insert(u"playlist_execution_items"_s,
               u"INSERT INTO playlist_execution_items (execution_id, video_id, raw_url, canonical_url, "
               "position, state) VALUES ('s1', 'v2', ?, 'https://canonical/2', 0, 'queued')"_s,
               item);
        QTRY_COMPARE(answers.last(), (QSet<QString>{page, item}));

        // An item's canonical URL counts as well.
        QList<QSet<QString>> canonical;
        // This watch opens after the rows exist, so its very first answer already holds the URL.
        const auto byCanonical = accepted.watch({u"https://canonical/2"_s},
                                                [&canonical](QSet<QString> urls) { canonical << urls; });
        QTRY_COMPARE(canonical.size(), 1);
        QCOMPARE(canonical.last(), QSet<QString>{u"https://canonical/2"_s});
    }

    void aClosedDatabaseAnswersNothing() {
        DatabaseAcceptedSourceUrls accepted(m_db);
        QCoro::waitFor(m_db->close());
        m_db.reset();
        int answers = 0;
        const auto handle = accepted.watch({u"https://www.example.com/watch?v=1"_s},
                                           [&answers](QSet<QString>) { ++answers; });
        // No handle and no callback, not even with an empty set, so a caller can tell a closed
        // database from one that holds none of its URLs.
        QVERIFY(!handle);
        QCOMPARE(answers, 0);
    }
};

KORVEL_TEST_CLASS(AcceptedSourceUrlsTest);
#include "tst_accepted_source_urls.moc"
