#pragma once

#include "core/platform/clock.h"
#include "core/providers/provider.h"
#include "features/download_runtime/data/direct_download/download_native_datasource.h"
#include "features/download_runtime/data/download_store/daemon_apply_chain.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/download_runtime/data/download_store/daemon_download_commands.h"

#include <QHash>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class TimerSource;

// The daemon did not settle a job within the time a caller waits for it.
class DaemonTimeoutError final : public DomainError {
public:
    using DomainError::DomainError;
};

// Keeps download_engine_links consistent with the native engine's download
// daemon: claims a row before the daemon sees its create command, binds it
// to the job the daemon's answer or feed confirms, mirrors every job the
// feed reports into its row, adopts jobs the companion browser created in
// the daemon, and sends the daemon's versioned commands for owned rows.
class NativeDaemonOwnershipService final : public DaemonDownloadOwnershipService,
                                           public DaemonDownloadCommands,
                                           public std::enable_shared_from_this<NativeDaemonOwnershipService> {
public:
    static constexpr int kCommandAttempts = 3;
    // How often a command's receipt is taken again while the feed keeps moving the link.
    static constexpr int kReceiptRetakes = 3;
    static constexpr std::chrono::seconds kRemovalDeadline{10};
    static constexpr std::chrono::milliseconds kRemovalPoll{500};

    NativeDaemonOwnershipService(std::shared_ptr<DownloadLocalDataSource> local,
                                 std::shared_ptr<DownloadNativeDataSource> native,
                                 std::shared_ptr<TimerSource> timers, std::shared_ptr<const Clock> clock);

    // Subscribes to the daemon's feed once; later calls find it subscribed.
    QCoro::Task<> startProjection();
    // Binds and mirrors the projection's jobs once every projection handed
    // in before it is written; answers how many rows it wrote.
    QCoro::Task<int> reconcileProjection(NativeDownloadDaemonProjection projection);
    // Claims the row for the command, then asks the daemon to create the job.
    QCoro::Task<NativeDownloadDaemonCreateOutcome>
    claimAndCreateDirectJob(QString commandId, qint64 downloadId, std::optional<QString> browserIntentId,
                            QString destinationPath, QString url);
    QCoro::Task<> pause(qint64 downloadId) override;
    QCoro::Task<> resume(qint64 downloadId) override;
    QCoro::Task<> cancel(qint64 downloadId) override;
    QCoro::Task<> retry(qint64 downloadId) override;
    QCoro::Task<> remove(qint64 downloadId);
    QCoro::Task<> setPriority(qint64 downloadId, int daemonPriority) override;
    QCoro::Task<> removeForLibraryDelete(qint64 downloadId) override;
    // Stops the feed and waits for the projection being applied.
    QCoro::Task<> dispose();

    bool isProjecting() const { return m_feed != nullptr; }

private:
    using DaemonCall = std::function<QCoro::Task<NativeDownloadDaemonCommandOutcome>(
        QString commandId, qint64 expectedRevision, QString jobId)>;
    struct SpeedSample {
        qint64 bytes = 0;
        qint64 epochMs = 0;
    };

    using DaemonVerb = QCoro::Task<NativeDownloadDaemonCommandOutcome> (DownloadNativeDataSource::*)(
        QString commandId, qint64 expectedRevision, QString jobId);
    // Sends one of the plain job commands (pause, resume, cancel, retry, remove).
    QCoro::Task<> sendVerb(qint64 downloadId, QString verb, DaemonVerb call);
    QCoro::Task<NativeDownloadDaemonCommandOutcome> command(qint64 downloadId, QString verb, DaemonCall call);
    QCoro::Task<NativeDownloadDaemonCommandOutcome> commandOnce(qint64 downloadId, QString verb,
                                                                DaemonCall call);
    QCoro::Task<bool> confirmOwnership(QString commandId, QString jobId, qint64 revision);
    QCoro::Task<std::optional<DownloadEngineLink>> importBrowserJob(NativeDownloadDaemonJob job);
    QCoro::Task<> projectJob(NativeDownloadDaemonJob job);
    // The create's answer, unless a snapshot of the feed got there first.
    QCoro::Task<> projectCreated(NativeDownloadDaemonJob job);
    // Only as a step of m_chain: a row's sequence check and its write must
    // not interleave with another projection's.
    QCoro::Task<int> reconcileInTurn(NativeDownloadDaemonProjection projection);
    QCoro::Task<> applyProjection(NativeDownloadDaemonProjection projection);
    // Whether the job reached a state that lets the library delete go on; sends
    // the command the state asks for.
    QCoro::Task<bool> settleForRemoval(qint64 downloadId, NativeDownloadDaemonJob job, bool* cancelSent);

    std::shared_ptr<DownloadLocalDataSource> m_local;
    std::shared_ptr<DownloadNativeDataSource> m_native;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<DaemonProjectionFeed> m_feed;
    DaemonApplyChain m_chain;
    QHash<QString, SpeedSample> m_speedSamples;
};

// Off in this configuration: no row goes to the daemon and no feed runs.
extern const Provider<bool> daemonDirectEngineEnabledProvider;
// Read only while the switch is on; disposed with the container.
extern const Provider<NativeDaemonOwnershipService> daemonDownloadOwnershipServiceProvider;

} // namespace korvel
