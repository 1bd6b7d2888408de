#pragma once

#include "core/database/database_session.h"

// The statements over the downloads table and the media identity each row
// carries, asked on the database worker. A new row gets its media item and
// physical asset in the insert's transaction.
namespace korvel::DownloadSql {

// Values for a downloads row, none set yet.
Companion downloadValues();

// Rows
qint64 insertDownload(DatabaseSession& session, const Companion& download);
std::optional<TableRow> getDownloadById(DatabaseSession& session, qint64 id);
std::vector<TableRow> getAllDownloads(DatabaseSession& session);
std::vector<TableRow> getDownloadsByStatus(DatabaseSession& session, const QString& status);
// The rows whose transfer or processing runs now (downloading, post-processing,
// merging, remuxing, converting), hidden ones too, read through the status
// index so the cost follows the running rows rather than the whole history.
std::vector<TableRow> getRunningDownloads(DatabaseSession& session);
std::vector<TableRow> getDownloadsByIdsAndStatuses(DatabaseSession& session, const QList<qint64>& ids,
                                                   const QStringList& statuses);
// Rows among `ids`, whatever their status or visibility.
std::vector<TableRow> getDownloadsByIds(DatabaseSession& session, const QList<qint64>& ids);
std::optional<TableRow> getDownloadBySourceReference(DatabaseSession& session, const QString& reference);
// How many of the links have a finished download outside the vault, each link once.
qint64 countFinishedLinks(DatabaseSession& session, const QStringList& urls);
void hideDownloadFromHistory(DatabaseSession& session, qint64 id, bool removeHistoryProjection);
qint64 deleteFailedDownloads(DatabaseSession& session, const QList<qint64>& keep);
qint64 deleteCompletedDownloads(DatabaseSession& session);
void deleteItemProjectedExecutionsForDownloadIds(DatabaseSession& session, const QList<qint64>& ids);

// Status and progress
void updateDownloadStatus(DatabaseSession& session, qint64 id, const QString& status,
                          const std::optional<QString>& errorMessage);
bool transitionDownloadStatusIfCurrent(DatabaseSession& session, qint64 id, const QStringList& expected,
                                       const QString& status, const std::optional<QString>& errorMessage,
                                       bool resetProgress);
bool completeDownloadIfActive(DatabaseSession& session, qint64 id, qint64 downloadedBytes, qint64 totalBytes,
                              const std::optional<QString>& filename);
void updateDownloadProgress(DatabaseSession& session, qint64 id, qint64 downloadedBytes, qint64 speed);
// Announces nothing: running downloads write here without waking the list watches.
void checkpointDownloadProgress(DatabaseSession& session, qint64 id, qint64 downloadedBytes, qint64 speed);
void incrementRetryCount(DatabaseSession& session, qint64 id);
void resetRetryCount(DatabaseSession& session, qint64 id);
void updateTempDirPath(DatabaseSession& session, qint64 id, const std::optional<QString>& path);
void updateUrl(DatabaseSession& session, qint64 id, const QString& url);
void updateIsWatched(DatabaseSession& session, qint64 id, bool watched);
void updateScheduledAt(DatabaseSession& session, qint64 id, const std::optional<QDateTime>& at);
void updateRecurrenceRuleJson(DatabaseSession& session, qint64 id, const std::optional<QString>& ruleJson);
// A live download that waits for its next probe: paused, with nothing
// transferred and no workspace.
void pauseForLiveRetry(DatabaseSession& session, qint64 id, const std::optional<QString>& errorMessage, const QDateTime& at);

// Media identity
QString mediaItemIdForDownload(DatabaseSession& session, qint64 downloadId);
QString materializeMediaIdentity(DatabaseSession& session, qint64 downloadId);
std::optional<QString> existingMediaItemIdForDownload(DatabaseSession& session, qint64 downloadId);
void deleteMediaIdentity(DatabaseSession& session, const QString& mediaItemId);

} // namespace korvel::DownloadSql
