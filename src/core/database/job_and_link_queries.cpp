/*
 * Keeps the conversion jobs and the links that tie a download to its job in the download engine. A
 * link is first written with a command id and download id, then confirmed with the engine's job
 * id, and later moved forward by reconcileDownloadEngineLink. Both later steps put their checks
 * into the UPDATE condition, so outdated news matches no row and the caller learns it from a false
 * result.
 */
#include "core/database/app_schema.h"
#include "core/database/database_session.h"

namespace korvel {

namespace {
const QString kJobs = QStringLiteral("conversion_jobs");
const QString kLinks = QStringLiteral("download_engine_links");
} // namespace

void DatabaseSession::insertConversionJob(const Companion& job)
{
    insert(job);
}

void DatabaseSession::updateConversionJobProgress(const QString& id, const QString& status, double progress,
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
    update(job, QStringLiteral("id = ?1"), {id});
}

void DatabaseSession::updateConversionJobStatus(const QString& id, const QString& status, const std::optional<QString>& errorMessage)
{
    Companion job(AppSchema::table(kJobs));
    job.set(QStringLiteral("status"), status);
    // Without a message the stored one stays, even when the status changes. The progress is not
    // touched here.
    if (errorMessage)
        job.set(QStringLiteral("error_message"), *errorMessage);
    update(job, QStringLiteral("id = ?1"), {id});
}

void DatabaseSession::updateConversionJobOutputTarget(const QString& id, const QString& outputFilename, const QString& outputPath)
{
    Companion job(AppSchema::table(kJobs));
    job.set(QStringLiteral("output_filename"), outputFilename).set(QStringLiteral("output_path"), outputPath);
    update(job, QStringLiteral("id = ?1"), {id});
}

std::vector<TableRow> DatabaseSession::getAllConversionJobs()
{
    return rows(kJobs, QStringLiteral("ORDER BY created_at DESC"));
}

qint64 DatabaseSession::deleteConversionJob(const QString& id)
{
    // The result is the number of deleted jobs, 0 for an unknown id.
    return remove(kJobs, QStringLiteral("id = ?1"), {id});
}

qint64 DatabaseSession::countConversionJobsLinkedTo(qint64 downloadId, const QString& path)
{
    // A job counts once even if it matches in several ways, such as by download id and by input
    // path. The path may be either the source or the result of a conversion.
    return m_db.scalar(QStringLiteral("SELECT COUNT(id) FROM conversion_jobs WHERE ((download_id = ?1) OR (input_path = ?2)) OR (output_path = ?2)"),
                       {downloadId, path})
        .toInt();
}

void DatabaseSession::prepareDownloadDaemonOwnership(const QString& commandId, qint64 downloadId)
{
    Companion link(AppSchema::table(kLinks));
    // The engine's job id is left unset, which is the state confirmDownloadDaemonOwnership accepts
    // for a first confirmation.
    link.set(QStringLiteral("download_id"), downloadId).set(QStringLiteral("command_id"), commandId);
    insert(link);
}

bool DatabaseSession::confirmDownloadDaemonOwnership(const QString& commandId, const QString& engineJobId, qint64 engineRevision)
{
    Companion link(AppSchema::table(kLinks));
    link.set(QStringLiteral("engine_job_id"), engineJobId).set(QStringLiteral("engine_revision"), engineRevision).set(QStringLiteral("updated_at"), now());
    // A link already bound to another job is not taken over, while repeating the same confirmation
    // succeeds. With revision 5 stored, a confirmation carrying 4 returns false and one carrying 5
    // returns true.
    return update(link, QStringLiteral("command_id = ?1 AND engine_revision <= ?2 AND (engine_job_id IS NULL OR engine_job_id = ?3)"),
                  {commandId, engineRevision, engineJobId})
        == 1;
}

bool DatabaseSession::reconcileDownloadEngineLink(const QString& engineJobId, qint64 engineRevision, qint64 lastEventSequence)
{
    Companion link(AppSchema::table(kLinks));
    link.set(QStringLiteral("engine_revision"), engineRevision).set(QStringLiteral("last_event_sequence"), lastEventSequence).set(QStringLiteral("updated_at"), now());
    // Neither number may go back. With revision 3 and sequence 10 stored, an update to 4 and 9 is
    // refused, though its revision is newer, while 3 and 10 again is accepted. An unknown job id
    // also gives false.
    return update(link, QStringLiteral("engine_job_id = ?1 AND engine_revision <= ?2 AND last_event_sequence <= ?3"),
                  {engineJobId, engineRevision, lastEventSequence})
        == 1;
}

std::optional<TableRow> DatabaseSession::getDownloadEngineLink(qint64 downloadId)
{
    // This and the lookups below expect at most one match, as singleRow() treats a second one as
    // an error. No match gives an empty result.
    return singleRow(kLinks, QStringLiteral("download_id = ?1"), {downloadId});
}

std::optional<TableRow> DatabaseSession::getDownloadEngineLinkByCommandId(const QString& commandId)
{
    return singleRow(kLinks, QStringLiteral("command_id = ?1"), {commandId});
}

std::optional<TableRow> DatabaseSession::getDownloadEngineLinkByJobId(const QString& engineJobId)
{
    return singleRow(kLinks, QStringLiteral("engine_job_id = ?1"), {engineJobId});
}

std::optional<TableRow> DatabaseSession::getBrowserIntentJournalByDownloadId(qint64 downloadId)
{
    return singleRow(QStringLiteral("browser_intent_journal_entries"), QStringLiteral("download_id = ?1"), {downloadId});
}

std::optional<TableRow> DatabaseSession::getDownloadByBrowserIntentId(const QString& intentId)
{
    // Visibility is not tested, so a download hidden from the history or vaulted is found as well.
    return singleRow(QStringLiteral("downloads"), QStringLiteral("browser_intent_id = ?1"), {intentId});
}

} // namespace korvel
