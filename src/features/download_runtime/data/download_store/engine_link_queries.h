#pragma once

#include "core/database/database_session.h"

// The statements over the links between downloads and the engine's jobs, and
// over the browser handoff journal.
namespace korvel::EngineLinkSql {

void prepareDownloadDaemonOwnership(DatabaseSession& session, const QString& commandId, qint64 downloadId);
bool confirmDownloadDaemonOwnership(DatabaseSession& session, const QString& commandId, const QString& engineJobId, qint64 engineRevision);
bool reconcileDownloadEngineLink(DatabaseSession& session, const QString& engineJobId, qint64 engineRevision, qint64 lastEventSequence);
std::optional<TableRow> getDownloadEngineLink(DatabaseSession& session, qint64 downloadId);
// Drops the link of the download, if it has one.
void releaseDownloadEngineLink(DatabaseSession& session, qint64 downloadId);
std::optional<TableRow> getDownloadEngineLinkByCommandId(DatabaseSession& session, const QString& commandId);
std::optional<TableRow> getDownloadEngineLinkByJobId(DatabaseSession& session, const QString& engineJobId);
std::optional<TableRow> getBrowserIntentJournalByDownloadId(DatabaseSession& session, qint64 downloadId);
std::optional<TableRow> getDownloadByBrowserIntentId(DatabaseSession& session, const QString& intentId);

} // namespace korvel::EngineLinkSql
