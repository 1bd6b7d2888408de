/*
 * Starts direct downloads on the daemon, for a row it takes over now or one that already has an
 * engine link. Both routes claim the row's status first, create the job, and then read the row
 * again to catch a cancel that landed in between. Eligibility is a separate question that the
 * caller asks beforehand.
 */
#include "features/download_runtime/data/orchestration_control/daemon_direct_start.h"

#include "core/logging/app_logger.h"
#include "features/download_runtime/data/download_store/daemon_ownership_rules.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"

#include <QDir>
#include <QUrl>

namespace korvel {

namespace {

bool isPlainHttpUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Strict parsing rejects malformed text instead of repairing it. An address with a user name,
    // a password or a fragment is refused as well.
    return url.isValid() && !url.authority().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           url.userInfo().isEmpty() && !url.hasFragment();
}

QString destinationOf(const DownloadEntity& row) {
    return QDir(row.savePath).filePath(row.filename);
}

// Creates (or finds again) the job of the command and answers a cancel that
// won the race against the create.
QCoro::Task<> createAndAnswerCancel(std::shared_ptr<DownloadRepositoryImpl> repository,
                                    std::shared_ptr<NativeDaemonOwnershipService> daemon, DownloadEntity row,
                                    QString commandId, bool* cancelled) {
    // The caller awaits this coroutine to its end, which keeps the flag behind the pointer alive.
    auto creating =
        daemon->claimAndCreateDirectJob(commandId, row.id, row.browserIntentId, destinationOf(row), row.url);
    co_await std::move(creating);
    // A cancel that ran before the create had no job to stop, so the new job is cancelled here;
    // otherwise it would go on downloading for a cancelled row.
    const auto after = co_await repository->localDataSource().getDownloadById(row.id);
    *cancelled = after && DownloadMapper::toDomain(*after).status == DownloadStatus::cancelled;
    if (*cancelled) {
        auto cancelling = daemon->cancel(row.id);
        co_await std::move(cancelling);
    }
}

} // namespace

// Downloading is itself claimable, so a row already moved there can be started again. Cancelled,
// completed and failed are not on the list.
QCoro::Task<bool> claimDirectStart(DownloadLocalDataSource& data, qint64 id) {
    const QList<DownloadStatus> claimable = {DownloadStatus::pending, DownloadStatus::queued,
                                             DownloadStatus::downloading, DownloadStatus::paused,
                                             DownloadStatus::waitingForNetwork};
    co_return co_await data.transitionDownloadStatusIfCurrent(claimable, id, DownloadStatus::downloading);
}

bool canClaimDaemonDirectDownload(const DownloadEntity& row, std::optional<qint64> maxSpeedBytes,
                                  const std::optional<QString>& proxyUrl) {
    // Empty values count as absent: a limit of 0 or less is no limit while 1 byte already rules
    // the daemon out, and a proxy of blanks is no proxy.
    return row.tempDirPath.value_or(QString()).isEmpty() && !looksLikeVaultInboxPath(row.savePath) &&
           row.downloadMethod == DownloadMethod::direct && !row.browserIntentId && !row.sectionStartMs &&
           !row.sectionEndMs && maxSpeedBytes.value_or(0) < 1 &&
           proxyUrl.value_or(QString()).trimmed().isEmpty() && isPlainHttpUrl(row.url);
}

QCoro::Task<> startDaemonClaim(std::shared_ptr<DownloadRepositoryImpl> repository,
                               std::shared_ptr<NativeDaemonOwnershipService> daemon, DownloadEntity row) {
    auto awaiting = claimDirectStart(repository->localDataSource(), row.id);
    if (!co_await std::move(awaiting))
        co_return;
    bool cancelled = false;
    auto creating = createAndAnswerCancel(repository, daemon, row, DaemonOwnershipRules::newCreateCommandId(),
                                          &cancelled);
    co_await std::move(creating);
    // A cancelled job needs no priority. The call has to follow the create, since before it there
    // is no job to set one on.
    if (cancelled || row.priority == 0)
        co_return;
    auto prioritising = daemon->setPriority(row.id, DaemonOwnershipRules::daemonPriorityFor(row.priority));
    co_await std::move(prioritising);
}

QCoro::Task<> startDaemonOwnedRow(std::shared_ptr<DownloadRepositoryImpl> repository,
                                  std::shared_ptr<NativeDaemonOwnershipService> daemon, DownloadEntity row,
                                  DownloadEngineLink link) {
    // Checked before the link, so a vault row is refused even when a job is already bound to it.
    if (looksLikeVaultInboxPath(row.savePath))
        throw AppException::download(QStringLiteral("Vault downloads cannot be started by the daemon."));
    // This comes before the daemon check, so a bound job counts as started even while the daemon
    // is absent.
    if (link.optText(QStringLiteral("engine_job_id"))) {
        appLogger().info(
            QStringLiteral("[QZD] Download %1 stays daemon-owned; the daemon runs its job").arg(row.id));
        co_return;
    }
    // Thrown before the claim; afterwards the row would read downloading with nobody to run it.
    if (!daemon)
        throw daemonUnavailableError();
    auto awaiting = claimDirectStart(repository->localDataSource(), row.id);
    if (!co_await std::move(awaiting))
        co_return;
    bool cancelled = false;
    // Reusing the stored command id lets the daemon recognise a create it has already seen; a new
    // id could start a second job for the same row.
    auto creating =
        createAndAnswerCancel(repository, daemon, row, link.text(QStringLiteral("command_id")), &cancelled);
    co_await std::move(creating);
}

} // namespace korvel
