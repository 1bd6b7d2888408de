/*
 * Sets up the control operations and holds the helpers that the commands share: logging, the
 * daemon ownership test and stopping a native transfer. The constructor checks the required ports
 * once, so the commands use them without testing. The object must be owned by a shared_ptr,
 * because its coroutines call shared_from_this to stay alive while suspended.
 */
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"

#include "core/errors/result.h"
#include "core/platform/timer_source.h"
#include "core/utils/required_port.h"
#include "core/services/disk_space/disk_space_service.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/data/download_store/daemon_download_commands.h"
#include "features/download_runtime/data/orchestration_control/daemon_link_release.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"

namespace korvel {

AppException daemonUnavailableError()
{
    return AppException::download(QStringLiteral("The download daemon service is unavailable"));
}

DownloadControlOperations::DownloadControlOperations(DownloadControlDeps deps)
    : m_deps(std::move(deps))
{
    const char* owner = "DownloadControlOperations";
    // The daemon, the vault release and the log are not checked here, as they may be absent; code
    // that uses them has to test them first.
    requiredPort(m_deps.repository, owner, "repository");
    requiredPort(m_deps.ytdlp, owner, "yt-dlp control");
    requiredPort(m_deps.vaultAdmission, owner, "vault admission");
    requiredPort(m_deps.gallery, owner, "gallery route");
    requiredPort(m_deps.native, owner, "direct download route");
    requiredPort(m_deps.ytdlpRetry, owner, "yt-dlp retry side");
    requiredPort(m_deps.random, owner, "random source");
    if (!m_deps.timers)
        m_deps.timers = std::make_shared<QtTimerSource>();
    if (!m_deps.hasEnoughSpace)
        m_deps.hasEnoughSpace = [](QString path, qint64 bytes) {
            return DiskSpaceService::hasEnoughSpace(std::move(path), bytes);
        };
}

void DownloadControlOperations::warn(const QString& line) const
{
    if (m_deps.log)
        m_deps.log(LogLevel::warning, line);
    else
        appLogger().warning(line);
}

// Ownership means that a link record exists, which says nothing about whether the daemon is
// running or reachable.
QCoro::Task<bool> DownloadControlOperations::isDaemonOwned(qint64 id)
{
    auto self = shared_from_this();
    co_return (co_await m_deps.repository->localDataSource().getDaemonOwnership(id)).has_value();
}

// Cancels the transfer and then cleans up after it, in that order, so that nothing is still being
// written when the cleanup starts.
QCoro::Task<> DownloadControlOperations::stopNativeTask(DownloadEntity row)
{
    auto self = shared_from_this();
    const QString taskId = m_deps.native->taskIdFor(row);
    const Caught<void> cancelled = co_await caught(m_deps.native->cancelDownload(taskId));
    // A transfer the engine does not know has already stopped, so the cleanup still runs. Other
    // errors are thrown on and skip it, since the transfer may still be active.
    if (cancelled.isFailure() && !isMissingNativeDownload(cancelled.exceptionOrNull()))
        std::rethrow_exception(cancelled.exceptionOrNull());
    co_await m_deps.native->cleanupDownload(taskId);
}

} // namespace korvel
