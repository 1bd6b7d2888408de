/*
 * Declares free functions that insert, change, list, count and delete conversion jobs, with the
 * database session passed in and no state kept between calls.
 */
#pragma once

#include "core/database/database_session.h"

// The statements over the queue of conversion jobs.
namespace korvel::ConversionJobSql {

void insertConversionJob(DatabaseSession& session, const Companion& job);
// Status and progress are written on each call; an omitted optional leaves its stored value alone
// and cannot be used to clear it.
void updateConversionJobProgress(DatabaseSession& session, const QString& id, const QString& status, double progress,
                                 const std::optional<qint64>& outputSize = {}, const std::optional<QString>& errorMessage = {},
                                 const std::optional<QDateTime>& startedAt = {}, const std::optional<QDateTime>& completedAt = {});
void updateConversionJobStatus(DatabaseSession& session, const QString& id, const QString& status,
                               const std::optional<QString>& errorMessage = {});
void updateConversionJobOutputTarget(DatabaseSession& session, const QString& id, const QString& outputFilename, const QString& outputPath);
// Newest first, by creation time.
std::vector<TableRow> getAllConversionJobs(DatabaseSession& session);
qint64 deleteConversionJob(DatabaseSession& session, const QString& id);
// Counts jobs that came from the download or that name the path as input or output.
qint64 countConversionJobsLinkedTo(DatabaseSession& session, qint64 downloadId, const QString& path);
// The jobs that have not ended (completed, failed or cancelled).
qint64 countUnfinishedConversionJobs(DatabaseSession& session);

} // namespace korvel::ConversionJobSql
