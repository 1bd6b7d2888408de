#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/download_records.h"

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"
#include "features/download_runtime/domain/runtime/download_network_probe.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/download_removal_ports.h"
#include "features/download_runtime/domain/runtime/download_resume_command.h"
#include "features/download_runtime/domain/runtime/retry_note.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The outcome of moving or renaming the files of many downloads.
struct DownloadBatchOutcome {
    int succeeded = 0;
    int failed = 0;
    QStringList errors;
};

// The use cases behind the user's commands and the repository's bulk
// writes, the removals' own among them. Each answers a Result; a refusal
// carries the readable reason.
class DownloadCommandPort : public DownloadRemovalCommands, public DownloadResumeCommand {
public:
    virtual QCoro::Task<Result<std::monostate>> pause(qint64 id) = 0;
    virtual QCoro::Task<Result<std::monostate>> stopAndSave(qint64 id) = 0;
    // Stops a stalled download, keeps its workspace and leaves it paused.
    virtual QCoro::Task<Result<std::monostate>> stopStalledForRestart(qint64 id) = 0;
    // The number of rows removed; `keep` are left alone.
    virtual QCoro::Task<Result<int>> deleteFailedDownloads(bool deleteFiles, QSet<qint64> keep) = 0;
    virtual QCoro::Task<Result<int>> deleteCompletedDownloads(bool deleteFiles) = 0;
    virtual QCoro::Task<DownloadBatchOutcome> moveFiles(QList<qint64> ids, QString folder) = 0;
    virtual QCoro::Task<DownloadBatchOutcome> renameFiles(QList<qint64> ids, QString pattern) = 0;
};

// The settings as they stand when read.
class DownloadsSettings {
public:
    virtual ~DownloadsSettings() = default;
    virtual SettingsState settings() const = 0;
};

// Usage events of the downloads and, under their own consent, their
// diagnostics events (the stall reports).
class DownloadEvents {
public:
    virtual ~DownloadEvents() = default;
    virtual void track(const QString& name, const QVariantMap& properties) = 0;
    virtual void trackDiagnostic(const QString& name, const QVariantMap& properties) = 0;
};

// The recovery of the rows the previous run left active, which the notifier
// waits for before it trusts the table; the number of rows recovered.
class DownloadStartupRecoveryStep {
public:
    virtual ~DownloadStartupRecoveryStep() = default;
    virtual QCoro::Task<Result<qint64>> recoverDownloadsOnStartup() = 0;
};

// The one-time rating prompt, offered once enough downloads completed.
class RatingPrompt {
public:
    virtual ~RatingPrompt() = default;
    virtual void offer() = 0;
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
// The removals hand it the thumbnails of the rows they deleted.
class DownloadTransitionEffects : public OrphanedThumbnails {
public:
    virtual void downloadAdded(const DownloadEntity&) {}
    // `note`: who asked for this start, when someone did.
    virtual void downloadStarted(const DownloadEntity&, const std::optional<RetryNote>& /*note*/) {}
    virtual void downloadCompleted(const DownloadEntity&, const DownloadRunTimes&) {}
    virtual void downloadCancelled(const DownloadEntity&, const DownloadRunTimes&, DownloadStatus) {}
    // `recovering`: an automatic recovery follows, so the failure is not final.
    virtual void downloadFailed(const DownloadEntity&, const DownloadRunTimes&, bool /*recovering*/) {}
    // The row an extraction failure was recorded into, with the failure's code.
    virtual void extractionFailed(const DownloadEntity&, DownloadErrorCode) {}
    void thumbnailOrphaned(qint64 /*id*/, const QString& /*localPath*/) override {}
    // The rows, in list order, that should have a local thumbnail and have none
    // recorded; at start-up, every listed row.
    virtual void thumbnailsWanted(const DownloadRecords&) {}
};

} // namespace korvel
