/*
 * Ties a download to the engine job that runs it through a row in a link table. A link starts with
 * a command id, takes the engine's job id when confirmed, and then moves forward by revision and
 * event sequence. Both updates carry their staleness check in the WHERE clause and return false
 * when it refuses them, so late messages cannot turn the link back. The lookups at the end also
 * reach the browser handoff journal and the downloads table.
 */
#include "features/download_runtime/data/download_store/engine_link_queries.h"

#include "core/database/app_schema.h"

namespace korvel::EngineLinkSql {

namespace {
const QString kLinks = QStringLiteral("download_engine_links");
} // namespace

// Has to run before the confirmation, which updates a link found by command id and inserts none.
// The job id is not set here.
void prepareDownloadDaemonOwnership(DatabaseSession& session, const QString& commandId, qint64 downloadId)
{
    Companion link(AppSchema::table(kLinks));
    link.set(QStringLiteral("download_id"), downloadId).set(QStringLiteral("command_id"), commandId);
    session.insert(link);
}

bool confirmDownloadDaemonOwnership(DatabaseSession& session, const QString& commandId, const QString& engineJobId, qint64 engineRevision)
{
    Companion link(AppSchema::table(kLinks));
    link.set(QStringLiteral("engine_job_id"), engineJobId).set(QStringLiteral("engine_revision"), engineRevision).set(QStringLiteral("updated_at"), session.now());
    // The first confirmation binds the job id; later ones must name the same job. With job 'a' at
    // revision 3, ('a', 3) matches again, while ('a', 2) and ('b', 4) return false.
    return session.update(link, QStringLiteral("command_id = ?1 AND engine_revision <= ?2 AND (engine_job_id IS NULL OR engine_job_id = ?3)"),
                  {commandId, engineRevision, engineJobId})
        == 1;
}

bool reconcileDownloadEngineLink(DatabaseSession& session, const QString& engineJobId, qint64 engineRevision, qint64 lastEventSequence)
{
    Companion link(AppSchema::table(kLinks));
    link.set(QStringLiteral("engine_revision"), engineRevision).set(QStringLiteral("last_event_sequence"), lastEventSequence).set(QStringLiteral("updated_at"), session.now());
    // Neither number may fall. With revision 4 and sequence 10 stored, (4, 10) is accepted again,
    // but (5, 9) is refused although its revision is newer.
    return session.update(link, QStringLiteral("engine_job_id = ?1 AND engine_revision <= ?2 AND last_event_sequence <= ?3"),
                  {engineJobId, engineRevision, lastEventSequence})
        == 1;
}

std::optional<TableRow> getDownloadEngineLink(DatabaseSession& session, qint64 downloadId)
{
    return session.singleRow(kLinks, QStringLiteral("download_id = ?1"), {downloadId});
}

void releaseDownloadEngineLink(DatabaseSession& session, qint64 downloadId)
{
    session.connection().execute(QStringLiteral("DELETE FROM download_engine_links WHERE download_id = ?"), {downloadId});
}

std::optional<TableRow> getDownloadEngineLinkByCommandId(DatabaseSession& session, const QString& commandId)
{
    return session.singleRow(kLinks, QStringLiteral("command_id = ?1"), {commandId});
}

std::optional<TableRow> getDownloadEngineLinkByJobId(DatabaseSession& session, const QString& engineJobId)
{
    return session.singleRow(kLinks, QStringLiteral("engine_job_id = ?1"), {engineJobId});
}

std::optional<TableRow> getBrowserIntentJournalByDownloadId(DatabaseSession& session, qint64 downloadId)
{
    return session.singleRow(QStringLiteral("browser_intent_journal_entries"), QStringLiteral("download_id = ?1"), {downloadId});
}

std::optional<TableRow> getDownloadByBrowserIntentId(DatabaseSession& session, const QString& intentId)
{
    return session.singleRow(QStringLiteral("downloads"), QStringLiteral("browser_intent_id = ?1"), {intentId});
}

} // namespace korvel::EngineLinkSql
