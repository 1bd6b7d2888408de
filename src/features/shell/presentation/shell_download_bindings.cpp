#include "features/shell/presentation/shell_download_bindings.h"

#include "core/errors/app_exception.h"
#include "features/downloads/data/download_store/download_repository.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/shell/presentation/shell_services.h"

namespace korvel {

namespace {

// The repository's answer for a row that is gone.
bool shellDownloadNotFound(const std::exception_ptr& error)
{
    return errorText(error).contains(QStringLiteral("Download not found"), Qt::CaseInsensitive);
}

} // namespace

void bindShellDownloadWork(ShellServices& services, const std::shared_ptr<DownloadsNotifier>& downloads,
                           const std::shared_ptr<DownloadRepository>& repository)
{
    const std::weak_ptr<DownloadsNotifier> notifier = downloads;
    services.startDueScheduledDownloads = [notifier]() -> QCoro::Task<> {
        if (const auto held = notifier.lock()) {
            auto starting = held->checkAndStartScheduledDownloads();
            co_await std::move(starting);
        }
    };
    services.earliestScheduledDownloadAt = [notifier]() -> std::optional<qint64> {
        const auto held = notifier.lock();
        const std::optional<Instant> at = held ? held->earliestScheduledDownloadAt() : std::nullopt;
        if (!at)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(at->time_since_epoch()).count();
    };

    UpdateWorkServices& update = services.update;
    update.pausableDownloadIds = [notifier] {
        QList<qint64> ids;
        if (const auto held = notifier.lock()) {
            for (const DownloadEntity& row : held->state().downloads) {
                if (row.canPause())
                    ids << row.id;
            }
        }
        return ids;
    };
    update.pauseDownloads = [notifier](QList<qint64> ids) -> QCoro::Task<QSet<qint64>> {
        const auto held = notifier.lock();
        if (!held)
            co_return QSet<qint64>();
        auto pausing = held->bulkPauseAcceptedIds(std::move(ids));
        co_return co_await std::move(pausing);
    };
    // The work gate knows the running recovery, so the layers under the
    // resume let exactly these downloads pass a required update's hold.
    update.resumeDownload = [notifier](qint64 id, RecoveryScope) -> QCoro::Task<bool> {
        const auto held = notifier.lock();
        if (!held)
            co_return false;
        auto resuming = held->resumeDownload(id);
        co_return co_await std::move(resuming);
    };
    update.downloadStatus = [repository](qint64 id) -> QCoro::Task<std::optional<DownloadStatus>> {
        auto reading = repository->getDownloadById(id);
        const Result<DownloadEntity> row = co_await std::move(reading);
        if (row.isFailure()) {
            const std::exception_ptr error = row.exceptionOrNull();
            if (shellDownloadNotFound(error))
                co_return std::nullopt;
            std::rethrow_exception(error);
        }
        co_return row.dataOrNull()->status;
    };
}

} // namespace korvel
