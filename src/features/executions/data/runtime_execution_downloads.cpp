/*
 * Carries out an execution's cancel, pause and resume commands by handing each to the runtime
 * service that owns it. Only pausing has logic of its own: it drops what could restart the row,
 * asks for the pause, and on failure reads the row again before deciding whether anything went
 * wrong. Tasks that suspend here work on their own copies of the shared parts, so they do not
 * depend on this object living until they end.
 */
#include "features/executions/data/runtime_execution_downloads.h"

#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/download_resumption.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "features/download_runtime/domain/runtime/download_removal_ports.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/domain/runtime/download_command_targets.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "features/download_model/domain/entities/status_families.h"

namespace korvel {

namespace {

// Runs inside the constructor's initializer list, so a missing part throws before an object exists
// and the methods can use the pointers without testing them.
RuntimeExecutionDownloads::Parts checked(RuntimeExecutionDownloads::Parts parts) {
    constexpr const char* owner = "RuntimeExecutionDownloads";
    requiredPort(parts.removals, owner, "download removals");
    requiredPort(parts.pause, owner, "pause use case");
    requiredPort(parts.recoveries, owner, "row recoveries");
    requiredPort(parts.queue, owner, "queued row starts");
    requiredPort(parts.store, owner, "download store");
    requiredPort(parts.list, owner, "downloads list");
    requiredPort(parts.resumption, owner, "resumption");
    return parts;
}

// What the user reads of a pause that did not happen.
UserText pauseFailureText(const CommandTarget& target) {
    // A target without a status skips this case and gets the general text.
    if (target.status && DownloadStatusFamily::isPostProcessing(*target.status))
        return keyedText("downloads.pauseProcessing", "This download is being processed and can't be paused now.");
    return keyedText("downloads.pauseFailed", "Couldn't pause the download.");
}

} // namespace

RuntimeExecutionDownloads::RuntimeExecutionDownloads(Parts parts)
    : m_parts(checked(std::move(parts))) {}

QCoro::Task<bool> RuntimeExecutionDownloads::cancel(qint64 downloadId) {
    return m_parts.removals->cancel(downloadId);
}

QCoro::Task<std::optional<bool>> RuntimeExecutionDownloads::pause(qint64 downloadId) {
    // Passes the parts by value into a static coroutine, whose frame then owns the copy; nothing
    // after a suspension reads `this`.
    return pauseWith(m_parts, downloadId);
}

QCoro::Task<std::optional<bool>> RuntimeExecutionDownloads::pauseWith(Parts parts, qint64 downloadId) {
    parts.recoveries->invalidateRecovery(downloadId);
    // Both drops happen before the pause is requested, and they stay in force even if that request
    // fails.
    parts.queue->dropParked(downloadId);
    auto pausing = parts.pause->call(downloadId);
    const Result<Unit> paused = co_await std::move(pausing);
    if (paused.isSuccess())
        co_return true;
    // A failed pause is not yet the answer, because the row may have moved on meanwhile. If the
    // download finished just before the request, the pause fails, the fresh read finds the row
    // settled, and the caller gets true with no message shown.
    auto reading = readCommandTarget(parts.store, downloadId);
    const CommandTarget target = co_await std::move(reading);
    if (target.settled(DownloadStatus::paused))
        co_return true;
    logDownloads(LogLevel::error, QStringLiteral("Failed to pause download ") + QString::number(downloadId) +
                                      QStringLiteral(": ") + LogError(paused.exceptionOrNull()).text());
    // The log gets the cause of the failed pause, while the user gets a text chosen from the
    // status just read. Every co_return in this coroutine carries true or false, so the empty
    // optional is not used for pauses.
    parts.list->showError(pauseFailureText(target));
    co_return false;
}

QCoro::Task<std::optional<bool>> RuntimeExecutionDownloads::resume(qint64 downloadId) {
    // This member coroutine keeps only `this` in its frame, so the local pointer is what holds the
    // resumption alive across the await.
    const std::shared_ptr<DownloadResumption> resumption = m_parts.resumption;
    const DownloadResumption::Outcome resumed = co_await resumption->resume(downloadId);
    co_return resumed.answer;
}

QCoro::Task<bool> RuntimeExecutionDownloads::resumeDeferredLive(qint64 downloadId) {
    return m_parts.resumption->resumeDeferredLive(downloadId);
}

} // namespace korvel
