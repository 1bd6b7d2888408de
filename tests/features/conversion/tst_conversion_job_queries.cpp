/*
 * Stores conversion jobs in a temporary database and checks what the queries on them return. Qt
 * Test runs init and cleanup around each test, so no test sees another's rows. The queries run
 * inside runDatabaseJob, and their results come back as plain values for the test body to compare.
 */
#include "database_test_support.h"

#include "features/conversion/data/conversion_job_queries.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

class ConversionJobQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_temp = std::make_unique<TempDatabase>(); }
    void cleanup() { m_temp.reset(); }

    void conversionJobs()
    {
        // QCOMPARE leaves its function with a bare return on failure, which a lambda that returns
        // a value cannot hold, so the results are gathered in one list and compared afterwards.
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            Companion job(AppSchema::table(QStringLiteral("conversion_jobs")));
            for (const auto& [column, value] : std::vector<std::pair<QString, SqlValue>>{
                     {"id", "j1"}, {"input_path", "/in/a.mkv"}, {"output_path", "/in/a.mkv"}, {"input_filename", "a.mkv"},
                     {"output_filename", "a.mp4"}, {"status", "queued"}, {"config_json", "{}"}, {"created_at", s.now()}})
                job.set(column, value);
            ConversionJobSql::insertConversionJob(s, job);
            ConversionJobSql::updateConversionJobProgress(s, QStringLiteral("j1"), QStringLiteral("failed"), 0.5, {}, QStringLiteral("boom"));
            // No error text is passed this time, and the earlier "boom" must survive the move to
            // converting.
            ConversionJobSql::updateConversionJobProgress(s, QStringLiteral("j1"), QStringLiteral("converting"), 0.6);
            const auto row = ConversionJobSql::getAllConversionJobs(s).front();
            return QStringList{row.text(QStringLiteral("status")), row.text(QStringLiteral("error_message")),
                               QString::number(ConversionJobSql::countConversionJobsLinkedTo(s, 7, QStringLiteral("/in/a.mkv"))),
                               QString::number(ConversionJobSql::countConversionJobsLinkedTo(s, 7, QStringLiteral("/IN/A.mkv"))),
                               QString::number(ConversionJobSql::deleteConversionJob(s, QStringLiteral("none")))};
        });
        // Input and output path are equal, yet the job counts once. The path in other letter case
        // matches nothing, and deleting an unknown id gives 0.
        QCOMPARE(result, (QStringList{"converting", "boom", "1", "0", "0"}));
    }

    void unfinishedJobsAreCounted()
    {
        const qint64 unfinished = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            // ?1 fills both id and status, so the seven rows get distinct ids.
            for (const char* status : {"queued", "probing", "converting", "paused", "completed", "failed", "cancelled"})
                s.connection().execute(
                    QStringLiteral("INSERT INTO conversion_jobs (id, input_path, output_path, input_filename,"
                                   " output_filename, status, config_json, created_at)"
                                   " VALUES (?1, '/in.mp4', '/out.mp4', 'in.mp4', 'out.mp4', ?1, '{}', 0)"),
                    {QString::fromLatin1(status)});
            return ConversionJobSql::countUnfinishedConversionJobs(s);
        });
        // The four are queued, probing, converting and paused; the three ended states do not
        // count.
        QCOMPARE(unfinished, 4);
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(ConversionJobQueryTest);
#include "tst_conversion_job_queries.moc"
