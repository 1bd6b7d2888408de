#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/download_runtime/domain/runtime/download_rows.h"
#include "features/extraction/domain/usecases/extraction_request.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// What the downloads notifier reads and writes of the downloads table.
class DownloadQueueStore : public DownloadRows {
public:
    using WatchHandle = std::shared_ptr<void>;

    // Delivers every row now and after every committed change until the
    // handle is dropped, each with its long texts cut as the list keeps
    // them; `getDownloadById` reads a row whole.
    virtual WatchHandle watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                          std::function<void(std::exception_ptr)> onError) = 0;
    virtual QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() = 0;
    virtual QCoro::Task<Result<std::monostate>> failDownload(qint64 id, QString message) = 0;
    virtual QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) = 0;
    // 1 high, 0 normal, -1 low.
    virtual QCoro::Task<Result<std::monostate>> updatePriority(qint64 id, int priority) = 0;
    virtual QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateLocation(qint64 id, QString filename, QString savePath) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateScheduledAt(qint64 id, std::optional<Instant> scheduledAt) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateRecurrenceRuleJson(qint64 id, std::optional<QString> json) = 0;
    virtual QCoro::Task<Result<DownloadEntity>> createDownload(NewDownload download) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateUrl(qint64 id, QString url) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateDownloadMetadata(qint64 id, std::optional<QString> title,
                                                                      std::optional<QString> thumbnail,
                                                                      std::optional<QString> uploader) = 0;
};

// How the engine runs a retry of a row.
struct RetryLaunch {
    // The user asked: a spent retry budget is reset.
    bool manual = false;
    // A companion-browser row runs again with the browser's recipe.
    bool browserRecipeFallback = false;
    // The attempt counts against the retry budget.
    bool consumeRetryAttempt = true;
    // Every partial is discarded and the file is fetched from the start.
    bool restartFromBeginning = false;
};

// The start of a row by its engine, with the plan built from the current
// settings. Answers the plan's container label ("" when it has none), or
// fails with the error that stopped it (an unreadable saved plan fails with
// SavedPlanIncompatible, a late browser cookie copy with CookieSnapshotTimedOut).
class DownloadLauncher {
public:
    virtual ~DownloadLauncher() = default;
    // A queued row: no back-off, no retry attempt counted.
    virtual QCoro::Task<Result<QString>> launchQueued(DownloadEntity row) = 0;
    // A retry; see RetryLaunch.
    virtual QCoro::Task<Result<QString>> retry(DownloadEntity row, RetryLaunch launch) = 0;
    // A scheduled row, with its share of the bandwidth in bytes per second.
    virtual QCoro::Task<Result<QString>> launchScheduled(DownloadEntity row, std::optional<qint64> maxSpeedBytes) {
        Q_UNUSED(maxSpeedBytes);
        co_return co_await launchQueued(std::move(row));
    }
};

// The saved plan of a row was written by a version this one cannot read.
class SavedPlanIncompatible final : public std::exception {
public:
    const char* what() const noexcept override { return "incompatible saved download plan"; }
};

// The browser's cookies could not be copied in time for a start.
class CookieSnapshotTimedOut final : public std::exception {
public:
    const char* what() const noexcept override { return "browser cookie snapshot timed out"; }
};

// The outcome of moving or renaming the files of many downloads.
struct DownloadBatchOutcome {
    int succeeded = 0;
    int failed = 0;
    QStringList errors;
};

// The use cases behind the user's commands and the repository's bulk
// writes. Each answers a Result; a refusal carries the readable reason.
class DownloadCommandPort {
public:
    virtual ~DownloadCommandPort() = default;
    virtual QCoro::Task<Result<std::monostate>> pause(qint64 id) = 0;
    virtual QCoro::Task<Result<std::monostate>> resume(qint64 id) = 0;
    virtual QCoro::Task<Result<std::monostate>> cancel(qint64 id) = 0;
    virtual QCoro::Task<Result<std::monostate>> deleteDownload(qint64 id, bool deleteFile, bool completedOnly) = 0;
    virtual QCoro::Task<Result<std::monostate>> stopAndSave(qint64 id) = 0;
    // Stops a stalled download, keeps its workspace and leaves it paused.
    virtual QCoro::Task<Result<std::monostate>> stopStalledForRestart(qint64 id) = 0;
    // The number of rows removed; `keep` are left alone.
    virtual QCoro::Task<Result<int>> deleteFailedDownloads(bool deleteFiles, QSet<qint64> keep) = 0;
    virtual QCoro::Task<Result<int>> deleteCompletedDownloads(bool deleteFiles) = 0;
    virtual QCoro::Task<DownloadBatchOutcome> moveFiles(QList<qint64> ids, QString folder) = 0;
    virtual QCoro::Task<DownloadBatchOutcome> renameFiles(QList<qint64> ids, QString pattern) = 0;
    // The player's resume position of a deleted download; never fails.
    virtual void clearWatchProgress(qint64 id) = 0;
};

// The cookies an extraction of a URL uses.
struct DownloadCookies {
    std::optional<QString> file;
    std::optional<QString> fromBrowser;
    std::optional<QString> fallback;
    std::optional<QStringList> fallbackChain;
};

// One media item of a resolved post (its 1-based index, direct URL, file
// extension and quality label).
struct ResolvedMediaItem {
    int index = 1;
    QString url;
    QString extension;
    std::optional<QString> label;
};

// Where a fresh direct link of an expired one comes from; unset parts are
// skipped.
struct DownloadLinkSources {
    // The media items of a TikTok post, from the outside resolver.
    std::function<QCoro::Task<Result<QList<ResolvedMediaItem>>>(QString url)> resolveTikTok;
    std::function<QCoro::Task<Result<VideoInfo>>(ExtractionRequest request)> extract;
    std::function<QCoro::Task<DownloadCookies>(QString url)> cookies;
    // The companion browser's session intents never get a link refresh.
    std::function<bool(const QString& browserIntentId)> isBrowserSessionIntentId;
};

// Who asked for the next start of a row, for the "download_start" event.
struct RetryNote {
    std::optional<QString> adviceId;
    RetrySource source = RetrySource::row;
};

// How long a row spent in each phase of its run, for telemetry.
struct DownloadRunTimes {
    std::optional<Instant> startedAt;
    std::optional<Instant> firstBytesAt;
    std::optional<Instant> postProcessFirstStartedAt;
    // The longest standstill of a completed download, when stalls are watched.
    std::optional<qint64> maxStallMs;
};

// The follow-ups of status transitions that live outside the notifier:
// telemetry, notifications, completion actions and thumbnails. Every call is
// made once per transition, in list order, before the new list is published.
class DownloadTransitionEffects {
public:
    virtual ~DownloadTransitionEffects() = default;
    virtual void downloadAdded(const DownloadEntity&) {}
    // `note`: who asked for this start, when someone did.
    virtual void downloadStarted(const DownloadEntity&, const std::optional<RetryNote>& /*note*/) {}
    virtual void downloadCompleted(const DownloadEntity&, const DownloadRunTimes&) {}
    virtual void downloadCancelled(const DownloadEntity&, const DownloadRunTimes&, DownloadStatus) {}
    // `recovering`: an automatic recovery follows, so the failure is not final.
    virtual void downloadFailed(const DownloadEntity&, const DownloadRunTimes&, bool /*recovering*/) {}
    virtual void thumbnailOrphaned(qint64 /*id*/, const QString& /*localPath*/) {}
    // The rows, in list order, that should have a local thumbnail and have none
    // recorded; at start-up, every listed row.
    virtual void thumbnailsWanted(const DownloadRecords&) {}
};

} // namespace korvel
