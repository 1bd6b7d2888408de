/*
 * Runs the SQL on the conversion_jobs table within the session it is given. The updates fill a
 * Companion with the columns to change and apply it to the row with the given id, so the other
 * columns keep their values. Reads return plain rows or counts and leave the conversion to job
 * objects to the caller.
 */
#include "features/conversion/data/conversion_job_queries.h"

#include "core/database/app_schema.h"

namespace korvel::ConversionJobSql {

namespace {
const QString kJobs = QStringLiteral("conversion_jobs");
} // namespace

void insertConversionJob(DatabaseSession& session, const Companion& job)
{
    session.insert(job);
}

void updateConversionJobProgress(DatabaseSession& session, const QString& id, const QString& status, double progress,
                                                  const std::optional<qint64>& outputSize, const std::optional<QString>& errorMessage,
                                                  const std::optional<QDateTime>& startedAt, const std::optional<QDateTime>& completedAt)
{
    Companion job(AppSchema::table(kJobs));
    job.set(QStringLiteral("status"), status).set(QStringLiteral("progress"), progress);
    // A missing optional value leaves its column as it is; none of them is ever cleared here.
    if (outputSize)
        job.set(QStringLiteral("output_size"), *outputSize);
    if (errorMessage)
        job.set(QStringLiteral("error_message"), *errorMessage);
    if (startedAt)
        job.set(QStringLiteral("started_at"), *startedAt);
    if (completedAt)
        job.set(QStringLiteral("completed_at"), *completedAt);
    session.update(job, QStringLiteral("id = ?1"), {id});
}

// Without a message the stored error text stays, even when the status moves on from a failure.
void updateConversionJobStatus(DatabaseSession& session, const QString& id, const QString& status, const std::optional<QString>& errorMessage)
{
    Companion job(AppSchema::table(kJobs));
    job.set(QStringLiteral("status"), status);
    if (errorMessage)
        job.set(QStringLiteral("error_message"), *errorMessage);
    session.update(job, QStringLiteral("id = ?1"), {id});
}

// Name and path are written in one statement, so that a reader does not see a new name beside an
// old path.
void updateConversionJobOutputTarget(DatabaseSession& session, const QString& id, const QString& outputFilename, const QString& outputPath)
{
    Companion job(AppSchema::table(kJobs));
    job.set(QStringLiteral("output_filename"), outputFilename).set(QStringLiteral("output_path"), outputPath);
    session.update(job, QStringLiteral("id = ?1"), {id});
}

std::vector<TableRow> getAllConversionJobs(DatabaseSession& session)
{
    return session.rows(kJobs, QStringLiteral("ORDER BY created_at DESC"));
}

qint64 deleteConversionJob(DatabaseSession& session, const QString& id)
{
    return session.remove(kJobs, QStringLiteral("id = ?1"), {id});
}

qint64 countConversionJobsLinkedTo(DatabaseSession& session, qint64 downloadId, const QString& path)
{
    // The path is bound once as ?2 and compared with both columns. A job that meets several of the
    // conditions still counts once, and paths match as exact text.
    return session.connection().scalar(QStringLiteral("SELECT COUNT(id) FROM conversion_jobs WHERE ((download_id = ?1) OR (input_path = ?2)) OR (output_path = ?2)"),
                       {downloadId, path})
        .toInt();
}

qint64 countUnfinishedConversionJobs(DatabaseSession& session)
{
    // Names the ended states instead of the open ones, so a status text it does not know counts as
    // unfinished.
    return session.connection()
        .scalar(QStringLiteral("SELECT COUNT(id) FROM conversion_jobs WHERE status NOT IN ('completed', 'failed', 'cancelled')"))
        .toInt();
}

} // namespace korvel::ConversionJobSql
