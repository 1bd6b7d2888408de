/*
 * Declares a repository decorator for tests: it implements the whole download repository interface
 * by delegating to another instance and exposes what passed through as public lists. Code under
 * test receives it as a DownloadRepository, while the test keeps the concrete type to read the
 * lists. Nothing in the class clears them, so they grow over its lifetime, and a test interested
 * in one phase must clear them or remember their size.
 */
#pragma once

#include "features/download_runtime/data/download_store/download_repository.h"

#include "core/platform/clock.h"

#include <memory>

namespace korvel::test {

// The real repository, with every progress and status write noted on its
// way through, so a test can count the writes and see when, on the run's
// clock, they came.
class RecordingRepository final : public DownloadRepository {
public:
    // One progress write as it arrived. The implementation fills it by position, so reordering
    // these fields means changing the append in updateDownloadProgress as well.
    struct ProgressWrite {
        qint64 id;
        qint64 downloadedBytes;
        qint64 totalBytes;
        // Milliseconds since the epoch of the injected clock. With a manual clock, a test can
        // compare the gaps between writes exactly, for example to check how they are throttled.
        qint64 atMs;
    };

    // Shares ownership of both, so the caller may go on using the inner repository directly; calls
    // made that way bypass the lists.
    RecordingRepository(std::shared_ptr<DownloadRepository> inner, std::shared_ptr<const Clock> clock);

    QList<ProgressWrite> progressWrites;
    // Id and status in call order, from updateDownloadStatus alone. Completion and failure have
    // methods of their own and do not show up here.
    QList<std::pair<qint64, DownloadStatus>> statusWrites;
    // An entry with an empty optional means that the path was cleared, which differs from having
    // no entry at all.
    QList<std::pair<qint64, std::optional<QString>>> tempDirWrites;

    QCoro::Task<Result<DownloadEntity>> createDownload(NewDownload download) override;
    // Default arguments are chosen by the static type at the call, so a call through a
    // DownloadRepository pointer uses the defaults of the base class. The ones repeated in these
    // overrides apply only to calls on this class and should stay equal to the base ones.
    QCoro::Task<Result<Unit>> completeDownload(qint64 id, qint64 downloadedBytes, qint64 totalBytes,
                                               std::optional<QString> filename = {}) override;
    QCoro::Task<Result<Unit>> failDownload(qint64 id, QString errorMessage,
                                           std::optional<DownloadErrorCode> errorCode = {},
                                           std::optional<QString> classificationMessage = {}) override;
    QCoro::Task<Result<Unit>> updateDownloadStatus(qint64 id, DownloadStatus status,
                                                   std::optional<QString> errorMessage = {}) override;
    QCoro::Task<Result<Unit>> updateDownloadProgress(qint64 id, qint64 downloadedBytes, qint64 speed,
                                                     qint64 totalBytes) override;
    QCoro::Task<Result<Unit>> updateDownloadMetadata(qint64 id, std::optional<QString> title = {},
                                                     std::optional<QString> thumbnail = {},
                                                     std::optional<QString> uploader = {},
                                                     std::optional<QString> qualityLabel = {}) override;
    QCoro::Task<Result<Unit>> updateTempDirPath(qint64 id, std::optional<QString> tempDirPath) override;
    QCoro::Task<Result<Unit>> updateLocation(qint64 id, QString filename, QString savePath) override;
    QCoro::Task<Result<Unit>> updateScheduledAt(qint64 id, std::optional<QDateTime> scheduledAt) override;
    QCoro::Task<Result<Unit>> updateRecurrenceRuleJson(qint64 id, std::optional<QString> rule) override;
    QCoro::Task<Result<Unit>> updateUrl(qint64 id, QString url) override;
    QCoro::Task<Result<Unit>> updateIsWatched(qint64 id, bool watched = true) override;
    QCoro::Task<Result<Unit>> updatePriority(qint64 id, int priority) override;
    QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) override;
    QCoro::Task<Result<QList<DownloadEntity>>> getAllDownloads() override;
    QCoro::Task<Result<std::optional<DownloadEntity>>>
    getDownloadByBrowserIntentId(QString browserIntentId) override;
    QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() override;
    AppDatabase::WatchHandle watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                               std::function<void(std::exception_ptr)> onError = {}) override;
    QCoro::Task<Result<Unit>> saveUserNote(qint64 id, QString note) override;
    QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) override;
    QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() override;
    QCoro::Task<Result<QList<UserPlaylistSummary>>> getUserPlaylists() override;
    AppDatabase::WatchHandle watchUserPlaylistChanges(std::function<void()> onChange) override;
    QCoro::Task<Result<QList<UserPlaylistMembership>>> getUserPlaylistMemberships() override;
    QCoro::Task<Result<UserPlaylistAddition>> createUserPlaylist(QString title) override;
    QCoro::Task<Result<UserPlaylistAddition>>
    addToUserPlaylist(QList<qint64> downloadIds, std::optional<QString> playlistId = {},
                      std::optional<QString> newPlaylistTitle = {}) override;
    QCoro::Task<Result<Unit>> renameUserPlaylist(QString playlistId, QString title) override;
    QCoro::Task<Result<Unit>> reorderUserPlaylist(QList<qint64> orderedDownloadIds,
                                                  QString playlistId) override;
    QCoro::Task<Result<Unit>> removeFromUserPlaylist(qint64 id, QString playlistId) override;
    QCoro::Task<Result<Unit>> removeMediaItemFromUserPlaylist(QString mediaItemId,
                                                              QString playlistId) override;
    QCoro::Task<Result<Unit>> deleteUserPlaylist(QString playlistId) override;

private:
    // The repository that does the actual work; the coroutines copy this pointer so that it
    // outlasts a suspended call.
    std::shared_ptr<DownloadRepository> m_inner;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel::test
