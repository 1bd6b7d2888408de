/*
 * Fills a database file in a temporary folder and checks two reads against it: the running
 * downloads and the unfinished conversions. Each test inserts its rows through the database's run,
 * waits for that task, and then calls the query on the same database. The close is waited for
 * before the temporary folder goes out of scope.
 */
#include "core/database/app_database.h"
#include "features/shell/presentation/live_downloads_query.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The authoritative measurement of running work reads the running rows
// through the status index, whatever the size of the history.
class LiveDownloadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLargeHistoryIsReadThroughTheStatusIndex()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("korvel.db")));
        auto filling = database.run([](DatabaseSession& session) {
            // Of the 100000 rows, i = 25000, 50000, 75000 and 100000 are downloading and i = 7 is
            // merging, which makes the five live rows expected below. Row 50000 also gets the
            // one-shot method.
            session.connection().execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "INSERT INTO downloads (url, filename, save_path, status, download_method) "
                "SELECT 'https://example.com/' || i, 'file.mp4', '/media', "
                "CASE WHEN i % 25000 = 0 THEN 'downloading' WHEN i = 7 THEN 'merging' ELSE 'completed' END, "
                "CASE WHEN i = 50000 THEN 'ytdlp_post_once' ELSE 'ytdlp' END FROM n"));
            return session.connection()
                .select(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM downloads WHERE status IN (?1, ?2)"),
                        {QStringLiteral("downloading"), QStringLiteral("merging")});
        });
        // The task is moved into a small coroutine so that waitTask can hand back its value. The
        // lambda captures by reference and lasts until the end of this full expression, which
        // covers the wait.
        const SqlRows plan = waitTask([&]() -> QCoro::Task<SqlRows> { co_return co_await std::move(filling); }());
        QString planText;
        for (const auto& row : plan)
            planText += row[QStringLiteral("detail")].toText();
        QVERIFY2(planText.contains(QStringLiteral("idx_downloads_status")), qPrintable(planText));

        const QList<DownloadEntity> live = waitTask(readLiveDownloads(database));
        QCOMPARE(live.size(), 5);
        int unpausable = 0;
        for (const DownloadEntity& row : live)
            unpausable += row.canPause() ? 0 : 1;
        // The merging row and the one-shot browser post cannot be paused.
        QCOMPARE(unpausable, 2);
        QCoro::waitFor(database.close());
    }

    void unfinishedConversionsAreCountedFromTheStore()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("korvel.db")));
        auto filling = database.run([](DatabaseSession& session) {
            // The status also serves as the id, since ?1 is bound once and used twice, so the
            // names must differ from one another. Queued, probing, converting and paused are the
            // four expected to count; completed, failed and cancelled are not.
            for (const char* status : {"queued", "probing", "converting", "paused", "completed", "failed", "cancelled"})
                session.connection().execute(
                    QStringLiteral("INSERT INTO conversion_jobs (id, input_path, output_path, input_filename,"
                                   " output_filename, status, config_json, created_at)"
                                   " VALUES (?1, '/in.mp4', '/out.mp4', 'in.mp4', 'out.mp4', ?1, '{}', 0)"),
                    {QString::fromLatin1(status)});
            return 0;
        });
        waitTask([&]() -> QCoro::Task<int> { co_return co_await std::move(filling); }());
        QCOMPARE(waitTask(readUnfinishedConversionCount(database)), 4);
        QCoro::waitFor(database.close());
    }
};

KORVEL_TEST_CLASS(LiveDownloadsTest);
#include "tst_live_downloads.moc"
