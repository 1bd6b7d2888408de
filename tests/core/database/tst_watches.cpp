/*
 * Checks when a database watch runs its query again and which tables a delete announces. A watch
 * reports a first result without any write and a new one after a committed write made through the
 * session; a rollback or raw SQL on the connection brings no new result. After writing, the tests
 * call settle before they compare, so that pending runs and callbacks have been delivered.
 */
#include "database_test_support.h"

#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::testing;

namespace {
} // namespace

class WatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
    }
    void cleanup() { m_temp.reset(); }

    void emitsFirstResultAndAfterCommittedWrites()
    {
        // Declared before the watch and so destroyed after it, which keeps the callback's
        // reference valid for as long as the watch lives.
        QList<int> counts;
        // The first lambda is the query and gets a session; the second receives the value it
        // returned.
        auto watch = m_temp->db.watch<int>({QStringLiteral("downloads")},
                                      [](DatabaseSession& s) { return int(s.rows(QStringLiteral("downloads"), QStringLiteral("WHERE is_vaulted = 0 AND history_visible = 1")).size()); },
                                      [&](const int& n) { counts << n; });
        settle(m_temp->db);
        QCOMPARE(counts, QList<int>{0});
        runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1"))); });
        settle(m_temp->db);
        QCOMPARE(counts, (QList<int>{0, 1}));

        // A rolled-back transaction announces nothing.
        try {
            // The exception has to pass through the transaction and the job to reach the catch
            // below, and the insert is undone on the way.
            runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
                s.transaction([&] {
                    insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/2")));
                    throw std::runtime_error("abort");
                });
            });
        } catch (const std::runtime_error&) {
        }
        // Settling here gives a mistaken rerun the chance to show itself before the list is
        // compared.
        settle(m_temp->db);
        QCOMPARE(counts, (QList<int>{0, 1}));
    }

    // SQL run directly on the connection changes the row but tells no watch, whereas an update
    // through the session does.
    void unannouncedWriteRerunsNoWatch()
    {
        const qint64 id = runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1"), QStringLiteral("downloading"))); });
        QList<qint64> seen;
        auto watch = m_temp->db.watch<qint64>({QStringLiteral("downloads")},
                                         [id](DatabaseSession& s) { return s.singleRow(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {id})->integer(QStringLiteral("downloaded_bytes")); },
                                         [&](const qint64& bytes) { seen << bytes; });
        settle(m_temp->db);
        // Taken after the first result has arrived, so later runs can be measured against it.
        const int runs = watch->runCount();
        runDatabaseJob(m_temp->db, [id](DatabaseSession& s) {
            s.connection().execute(QStringLiteral("UPDATE downloads SET downloaded_bytes = 500 WHERE id = ?1"), {id});
        });
        settle(m_temp->db);
        // The run count shows that the query was not even started, which the list of values alone
        // would not prove.
        QCOMPARE(watch->runCount(), runs);
        QCOMPARE(seen, QList<qint64>{0});
        runDatabaseJob(m_temp->db, [id](DatabaseSession& s) {
            Companion progress(AppSchema::table(QStringLiteral("downloads")));
            progress.set(QStringLiteral("downloaded_bytes"), 600);
            s.update(progress, QStringLiteral("id = ?1"), {id});
        });
        settle(m_temp->db);
        // The stored 500 is never reported: the next announced write moves the value from 0
        // straight to 600.
        QCOMPARE(seen, (QList<qint64>{0, 600}));
    }

    // Each row names a child table and the kind of link by which a deleted parent reaches it.
    void parentDeletesReachChildWatches_data()
    {
        QTest::addColumn<QString>("child");
        QTest::newRow("cascade") << "user_playlist_items";
        QTest::newRow("set null") << "library_collection_assignments";
        QTest::newRow("cascade twice removed") << "download_tags";
    }

    void parentDeletesReachChildWatches()
    {
        QFETCH(QString, child);
        const qint64 id = runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return insertDownloadRow(s, downloadInsert(QStringLiteral("https://x/1"))); });
        QSignalSpy changes(&m_temp->db, &AppDatabase::tablesChanged);
        // The test removes only parents and writes no child row itself, yet the child table has to
        // be among those announced.
        runDatabaseJob(m_temp->db, [id](DatabaseSession& s) {
            s.remove(QStringLiteral("media_items"), QStringLiteral("id = ?1"), {QStringLiteral("media_download_%1").arg(id)});
            s.remove(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {id});
        });
        settle(m_temp->db);
        // The deletes may be announced in one signal or in several, so the table sets are merged
        // before the check. On failure the merged set is printed.
        QSet<QString> all;
        for (const auto& args : changes)
            all.unite(args.at(0).value<QSet<QString>>());
        QVERIFY2(all.contains(child), qPrintable(QStringList(all.values()).join(QLatin1Char(','))));
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(WatchTest);
#include "tst_watches.moc"
