#pragma once

#include "core/database/query_records.h"
#include "core/database/sql_value.h"
#include "core/database/table_schema.h"

#include <QDateTime>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class SqliteConnection;

// The typed operations of the application database, run synchronously on the
// database worker against its one connection. AppDatabase hands a session to
// every job; a job that calls several operations may wrap them in
// transaction(), and an operation that opens its own transaction nests in it.
class DatabaseSession final {
public:
    DatabaseSession(SqliteConnection& connection, const Clock& clock);

    SqliteConnection& connection() { return m_db; }
    // The current local time at second precision, as stored.
    QDateTime now() const;

    template <class F>
    auto transaction(F&& work);

    // Table-class writes: verified first, announced when a row changed.
    qint64 insert(const Companion& values, const QString& conflict = {});
    qint64 update(const Companion& values, const QString& where, const SqlArgs& args = {});
    qint64 remove(const QString& table, const QString& where, const SqlArgs& args = {});
    // Rows of one table (all columns) matching a condition.
    std::vector<TableRow> rows(const QString& table, const QString& whereAndOrder = {}, const SqlArgs& args = {});
    // At most one row; more than one is a state error.
    std::optional<TableRow> singleRow(const QString& table, const QString& where, const SqlArgs& args = {});

    // Settings
    std::optional<QString> getSetting(const QString& key);
    void setSetting(const QString& key, const QString& value);
    qint64 deleteSetting(const QString& key);

    // Downloads
    qint64 insertDownload(const Companion& download);
    std::optional<TableRow> getDownloadById(qint64 id);
    std::vector<TableRow> getAllDownloads();
    std::vector<TableRow> getDownloadsByStatus(const QString& status);
    std::vector<TableRow> getDownloadsByIdsAndStatuses(const QList<qint64>& ids, const QStringList& statuses);
    std::optional<TableRow> getDownloadBySourceReference(const QString& reference);
    void hideDownloadFromHistory(qint64 id, bool removeHistoryProjection);
    qint64 deleteFailedDownloads(const QList<qint64>& keep);
    qint64 deleteCompletedDownloads();
    void deleteItemProjectedExecutionsForDownloadIds(const QList<qint64>& ids);

    // Download status and progress
    void updateDownloadStatus(qint64 id, const QString& status, const std::optional<QString>& errorMessage);
    bool transitionDownloadStatusIfCurrent(qint64 id, const QStringList& expected, const QString& status,
                                           const std::optional<QString>& errorMessage, bool resetProgress);
    bool completeDownloadIfActive(qint64 id, qint64 downloadedBytes, qint64 totalBytes, const std::optional<QString>& filename);
    void updateDownloadProgress(qint64 id, qint64 downloadedBytes, qint64 speed);
    // Announces nothing: running downloads write here without waking the list watches.
    void checkpointDownloadProgress(qint64 id, qint64 downloadedBytes, qint64 speed);
    void incrementRetryCount(qint64 id);
    void resetRetryCount(qint64 id);
    void updateTempDirPath(qint64 id, const std::optional<QString>& path);
    void updateUrl(qint64 id, const QString& url);
    void updateIsWatched(qint64 id, bool watched);
    void updateScheduledAt(qint64 id, const std::optional<QDateTime>& at);
    void updateRecurrenceRuleJson(qint64 id, const std::optional<QString>& ruleJson);

    // Media identity
    QString mediaItemIdForDownload(qint64 downloadId);
    QString materializeMediaIdentity(qint64 downloadId);
    std::optional<QString> existingMediaItemIdForDownload(qint64 downloadId);
    void deleteMediaIdentity(const QString& mediaItemId);

    // Vault capacity lock
    void ensureVaultCapacityLockRow();
    void acquireVaultCapacityWriteLock();

    // Id lists bind at most this many values per statement.
    static constexpr int kIdChunk = 400;

private:
    SqliteConnection& m_db;
    const Clock& m_clock;
};

} // namespace korvel

#include "core/database/sqlite_connection.h"

namespace korvel {
template <class F>
auto DatabaseSession::transaction(F&& work)
{
    return inTransaction(m_db, std::forward<F>(work));
}
} // namespace korvel
