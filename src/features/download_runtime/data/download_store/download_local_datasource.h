#pragma once

#include "core/database/app_database.h"
#include "core/database/query_records.h"
#include "core/database/table_schema.h"
#include "core/providers/provider.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/download_runtime/domain/runtime/download_source_lookup.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class DownloadVaultReservations;

// A downloads row as read from the database.
using Download = TableRow;
// A row of download_engine_links.
using DownloadEngineLink = TableRow;

// The values of a new downloads row. Optional values left out are stored empty.
struct DownloadInsert {
    QString url;
    QString filename;
    QString savePath;
    DownloadStatus status = DownloadStatus::pending;
    QString platform;
    QString downloadMethod;
    QString sourceUrl;
    std::optional<QString> title;
    std::optional<QString> browserIntentId;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    std::optional<qint64> duration;
    std::optional<qint64> viewCount;
    std::optional<QString> uploadDate;
    std::optional<QString> qualityLabel;
    std::optional<QString> chaptersJson;
    std::optional<qint64> sectionStartMs;
    std::optional<qint64> sectionEndMs;
    std::optional<QString> executionPlanJson;
    std::optional<QString> playlistId;
    std::optional<QString> playlistTitle;
    std::optional<qint64> playlistIndex;
    std::optional<QString> sourceKind;
    std::optional<QString> sourceId;
    std::optional<QString> sourceSelectionId;
    std::optional<QString> sourceCollectionUrl;
    std::optional<QString> errorMessage;
    std::optional<QString> libraryCollectionId;
    std::optional<QString> userPlaylistId;
    std::optional<QString> newUserPlaylistId;
    std::optional<QString> newUserPlaylistTitle;
    std::optional<QString> vaultReservationId;
};

// Metadata of a row; only the given values are written.
struct DownloadMetadataUpdate {
    std::optional<QString> title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    std::optional<QString> qualityLabel;
    bool isEmpty() const { return !title && !thumbnail && !uploader && !qualityLabel; }
};

// A daemon job's state as projected onto its row.
struct DaemonDownloadProjection {
    QString engineJobId;
    qint64 engineRevision = 0;
    DownloadStatus status = DownloadStatus::downloading;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    qint64 speed = 0;
    std::optional<QString> errorMessage;
};

// The one door between download orchestration and the database for downloads
// rows, their daemon links, user playlists and notes. It keeps no state: every
// rule lives in the condition of the statement it runs, so that a late writer
// sees no change instead of overwriting a settled row.
class DownloadLocalDataSource final : public DownloadSourceLookup {
public:
    explicit DownloadLocalDataSource(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<DownloadVaultReservations> vaultReservations = {});

    AppDatabase& database() { return *m_db; }

    // Creation and reads
    QCoro::Task<qint64> insertDownload(DownloadInsert values);
    // The row whole.
    QCoro::Task<std::optional<Download>> getDownloadById(qint64 id);
    // Visible rows, newest first, their long texts bounded (listed_download.h).
    QCoro::Task<std::vector<Download>> getAllDownloads();
    // Visible rows by queue position (empty last), then newest first; now and after every change.
    // Each row is mapped as it is read, on the database's thread, its long
    // texts bounded as getAllDownloads bounds them.
    AppDatabase::WatchHandle watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                               std::function<void(std::exception_ptr)> onError = {});
    QCoro::Task<std::vector<Download>> getDownloadsByStatus(DownloadStatus status);
    // Rows hidden from the history included; vaulted rows never.
    QCoro::Task<std::vector<Download>> getDownloadsByStatuses(QList<DownloadStatus> statuses);
    QCoro::Task<std::vector<Download>> getDownloadsWithTempDir();
    QCoro::Task<std::optional<Download>> getDownloadByBrowserIntentId(QString browserIntentId);
    QCoro::Task<std::optional<qint64>> downloadIdForSource(QString sourceReference) override;
    QCoro::Task<std::optional<TableRow>> getBrowserIntentJournalByDownloadId(qint64 id);
    QCoro::Task<QSet<qint64>> getDownloadIdsHeldByPausedExecutions();

    // Status writes. A failed or waitingForNetwork status stores its text in the "code:detail" form.
    QCoro::Task<> updateDownloadStatus(qint64 id, DownloadStatus status,
                                       std::optional<QString> errorMessage = {});
    QCoro::Task<bool> transitionDownloadStatusIfCurrent(QList<DownloadStatus> expected, qint64 id,
                                                        DownloadStatus status,
                                                        std::optional<QString> errorMessage = {},
                                                        bool resetProgress = false);
    QCoro::Task<bool> completeDownloadIfActive(qint64 id, qint64 downloadedBytes, qint64 totalBytes,
                                               std::optional<QString> filename = {});
    QCoro::Task<> failDownload(qint64 id, QString errorText);

    // Progress writes; a paused or settled row keeps its counts.
    QCoro::Task<> updateDownloadProgress(qint64 id, qint64 downloadedBytes, qint64 speed);
    QCoro::Task<> updateDownloadProgressWithTotal(qint64 id, qint64 downloadedBytes, qint64 speed,
                                                  qint64 totalBytes);
    QCoro::Task<> updateTotalBytes(qint64 id, qint64 totalBytes);
    QCoro::Task<> resetTransferProgress(qint64 id);

    // Field updates of one row
    QCoro::Task<> updateDownloadMetadata(qint64 id, DownloadMetadataUpdate metadata);
    QCoro::Task<> updateExecutionPlanJson(qint64 id, std::optional<QString> planJson);
    QCoro::Task<> updatePriority(qint64 id, int priority);
    QCoro::Task<> updateLocalThumbnailPath(qint64 id, std::optional<QString> path);
    QCoro::Task<> updateTempDirPath(qint64 id, std::optional<QString> path);
    QCoro::Task<> updateScheduledAt(qint64 id, std::optional<QDateTime> at);
    QCoro::Task<> updateRecurrenceRuleJson(qint64 id, std::optional<QString> ruleJson);
    QCoro::Task<> updateUrl(qint64 id, QString url);
    QCoro::Task<> updateIsWatched(qint64 id);
    QCoro::Task<> incrementRetryCount(qint64 id);
    QCoro::Task<> resetRetryCount(qint64 id);
    QCoro::Task<> updateLocation(qint64 id, QString filename, QString savePath);
    QCoro::Task<> saveUserNote(qint64 id, QString note);

    // Removal from the history (the rows stay) and deletion
    QCoro::Task<qint64> deleteFailedDownloads(QList<qint64> keepIds);
    QCoro::Task<qint64> deleteCompletedDownloads();
    QCoro::Task<> hideDownloadFromHistory(qint64 id, bool removeHistoryProjection);
    QCoro::Task<> deleteDurableMediaAndDownload(qint64 id, bool removeHistoryProjection);

    // Daemon engine links
    QCoro::Task<std::optional<DownloadEngineLink>> getDaemonOwnership(qint64 id);
    QCoro::Task<std::optional<DownloadEngineLink>> getDaemonOwnershipByCommandId(QString commandId);
    QCoro::Task<std::optional<DownloadEngineLink>> getDaemonOwnershipByJobId(QString engineJobId);
    QCoro::Task<QSet<qint64>> getDaemonOwnedDownloadIds();
    QCoro::Task<> prepareDaemonOwnership(QString commandId, qint64 id);
    QCoro::Task<bool> confirmDaemonOwnership(QString commandId, QString engineJobId, qint64 engineRevision);
    QCoro::Task<bool> reconcileDaemonOwnership(QString engineJobId, qint64 engineRevision,
                                               qint64 lastEventSequence);
    QCoro::Task<bool> projectDaemonDownload(DaemonDownloadProjection projection);

    // User playlists
    QCoro::Task<> upsertUserPlaylist(QString playlistId, QString title);
    QCoro::Task<qint64> createUserPlaylistWithDownloads(QList<qint64> downloadIds, QString playlistId,
                                                        QString title);
    QCoro::Task<qint64> addDownloadsToUserPlaylist(QList<qint64> downloadIds, QString playlistId);
    QCoro::Task<qint64> removeDownloadFromUserPlaylist(qint64 id, QString playlistId);
    QCoro::Task<qint64> removeMediaItemFromUserPlaylist(QString mediaItemId, QString playlistId);
    QCoro::Task<> reorderUserPlaylist(QList<qint64> orderedDownloadIds, QString playlistId);
    QCoro::Task<qint64> renameUserPlaylist(QString playlistId, QString title);
    QCoro::Task<qint64> deleteUserPlaylist(QString playlistId);
    QCoro::Task<std::vector<UserPlaylistSummary>> getUserPlaylistSummaries();
    QCoro::Task<std::vector<UserPlaylistMembership>> getUserPlaylistMemberships();
    AppDatabase::WatchHandle watchUserPlaylistChanges(std::function<void()> onChange);

    // Runs `job` with the session inside one transaction; the session's own
    // operations join it.
    template <class F> auto transaction(F job) -> QCoro::Task<std::invoke_result_t<F&, DatabaseSession&>> {
        return inTransaction(std::move(job));
    }

private:
    // The worker call is awaited as a named object: GCC 12 destroys a
    // temporary co_await operand twice when it throws.
    template <class F> auto onWorker(F job) -> QCoro::Task<std::invoke_result_t<F&, DatabaseSession&>> {
        auto call = m_db->run(std::move(job));
        co_return co_await std::move(call);
    }
    template <class F> auto inTransaction(F job) -> QCoro::Task<std::invoke_result_t<F&, DatabaseSession&>> {
        auto call = m_db->transaction(std::move(job));
        co_return co_await std::move(call);
    }

    std::shared_ptr<AppDatabase> m_db;
    // Without one, every reserved insert is refused.
    std::shared_ptr<DownloadVaultReservations> m_vaultReservations;
};

// The stored form of an error text written with a status: normalised to
// "code:detail" for failed and waitingForNetwork, as passed otherwise.
std::optional<QString> storedErrorForStatus(DownloadStatus status, const std::optional<QString>& text);

extern const Provider<DownloadLocalDataSource> downloadLocalDataSourceProvider;

} // namespace korvel
