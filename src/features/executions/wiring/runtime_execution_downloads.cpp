/*
 * Carries an execution's commands on a single download over to the download runtime. Cancel goes
 * to the removals port, pause runs its own sequence over the runtime's parts, and both resumes go
 * through the downloads list's notifier. The parts are fixed at construction, while the notifier
 * is looked up again at each resume. The factory at the end gathers all of this from a container.
 */
#include "features/executions/wiring/runtime_execution_downloads.h"

#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/runner_queued_starts.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/domain/runtime/download_command_targets.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/wiring/download_control_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

namespace {

// Runs inside the constructor's initialiser list, so the ports are checked before m_parts takes
// them, each with a label naming the one concerned.
RuntimeExecutionDownloads::Parts checked(RuntimeExecutionDownloads::Parts parts) {
    constexpr const char* owner = "RuntimeExecutionDownloads";
    requiredPort(parts.removals, owner, "download removals");
    requiredPort(parts.pause, owner, "pause use case");
    requiredPort(parts.recoveries, owner, "row recoveries");
    requiredPort(parts.queue, owner, "queued row starts");
    requiredPort(parts.store, owner, "download store");
    requiredPort(parts.list, owner, "downloads list");
    return parts;
}

// What the user reads of a pause that did not happen.
UserText pauseFailureText(const CommandTarget& target) {
    // The status is optional, so a target without one gets the general text.
    if (target.status && DownloadStatusFamily::isPostProcessing(*target.status))
        return keyedText("downloads.pauseProcessing", "This download is being processed and can't be paused now.");
    return keyedText("downloads.pauseFailed", "Couldn't pause the download.");
}

} // namespace

RuntimeExecutionDownloads::RuntimeExecutionDownloads(Parts parts, CurrentValue<DownloadsNotifier> downloadsList)
    : m_parts(checked(std::move(parts)))
    , m_downloadsList(std::move(downloadsList)) {}

QCoro::Task<bool> RuntimeExecutionDownloads::cancel(qint64 downloadId) {
    return m_parts.removals->cancel(downloadId);
}

QCoro::Task<std::optional<bool>> RuntimeExecutionDownloads::pause(qint64 downloadId) {
    // The parts are passed by value and so copied into the coroutine's frame. A pause that is
    // still waiting keeps its ports alive by itself and does not touch this object again.
    return pauseWith(m_parts, downloadId);
}

QCoro::Task<std::optional<bool>> RuntimeExecutionDownloads::pauseWith(Parts parts, qint64 downloadId) {
    // The row's recovery and its parked start are dropped before the pause is requested, so
    // neither is left to bring the download back afterwards. They stay dropped even when the pause
    // then fails.
    parts.recoveries->invalidateRecovery(downloadId);
    parts.queue->dropParked(downloadId);
    auto pausing = parts.pause->call(downloadId);
    const Result<Unit> paused = co_await std::move(pausing);
    if (paused.isSuccess())
        co_return true;
    // A failed call does not prove that the download is still running, so its current state is
    // read before anything is reported. If the target has settled as paused, the caller gets true,
    // with no log line and no message.
    auto reading = readCommandTarget(parts.store, downloadId);
    const CommandTarget target = co_await std::move(reading);
    if (target.settled(DownloadStatus::paused))
        co_return true;
    logDownloads(LogLevel::error, QStringLiteral("Failed to pause download ") + QString::number(downloadId) +
                                      QStringLiteral(": ") + LogError(paused.exceptionOrNull()).text());
    // The log gets the technical error and the user gets the text chosen from the state just read.
    // This path ends in false; pauseWith() does not return an empty optional.
    parts.list->showError(pauseFailureText(target));
    co_return false;
}

QCoro::Task<std::optional<bool>> RuntimeExecutionDownloads::resume(qint64 downloadId) {
    // With no downloads list built there is nothing to resume through, and the answer is false;
    // the list is not built just for this.
    if (!m_downloadsList.built())
        co_return false;
    // The local shared pointer keeps the notifier alive across the co_await, even if the container
    // replaces its own meanwhile.
    const std::shared_ptr<DownloadsNotifier> list = m_downloadsList();
    auto resuming = list->resumeDownload(downloadId);
    co_return co_await std::move(resuming);
}

QCoro::Task<bool> RuntimeExecutionDownloads::resumeDeferredLive(qint64 downloadId) {
    // Same rule as resume(): without a built list the answer is a plain false.
    if (!m_downloadsList.built())
        co_return false;
    const std::shared_ptr<DownloadsNotifier> list = m_downloadsList();
    auto resuming = list->resumeDeferredLiveDownload(downloadId);
    co_return co_await std::move(resuming);
}

// Everything is read once, not watched, so the result keeps the objects that were current at this
// call. The pause use case and the queued starts are new wrappers on each call, but they work over
// the container's shared repository, operations and queue runner. Only the notifier is passed as a
// CurrentValue and resolved later.
std::shared_ptr<ExecutionDownloads> runtimeExecutionDownloads(ProviderContainer& container) {
    RuntimeExecutionDownloads::Parts parts;
    parts.removals = container.readShared(downloadRemovalsProvider);
    parts.pause = std::make_shared<PauseDownloadUseCase>(container.readShared(downloadRepositoryProvider),
                                                         container.readShared(downloadControlOperationsProvider));
    parts.recoveries = container.readShared(downloadPendingRecoveriesProvider);
    parts.queue = std::make_shared<RunnerQueuedStarts>(container.readShared(downloadQueueRunnerProvider));
    parts.store = container.readShared(downloadQueueStoreProvider);
    parts.list = container.readShared(downloadQueueListProvider);
    return std::make_shared<RuntimeExecutionDownloads>(std::move(parts),
                                                       CurrentValue(container, downloadsNotifierProvider));
}

} // namespace korvel
