#pragma once

#include "core/errors/app_exception.h"
#include "features/downloads/data/download_store/download_repository.h"
#include "features/downloads/domain/runtime/runtime_log.h"

#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

class DaemonDownloadCommands;
class DownloadRepositoryImpl;
class GalleryDownloadControl;
class NativeDirectDownloads;
class VaultDirectDownloadAdmission;
class YtDlpDownloadControl;

struct DownloadControlDeps {
    std::shared_ptr<DownloadRepositoryImpl> repository;
    std::shared_ptr<YtDlpDownloadControl> ytdlp;
    std::shared_ptr<VaultDirectDownloadAdmission> vaultAdmission;
    // Optional: rows of a missing engine are settled on the row alone.
    std::shared_ptr<GalleryDownloadControl> gallery;
    std::shared_ptr<NativeDirectDownloads> native;
    // Absent while the daemon is switched off.
    std::shared_ptr<DaemonDownloadCommands> daemon;
    // Deletes a vault-bound download's inbox and workspace and frees its
    // reservation; false when it could not.
    std::function<QCoro::Task<bool>(qint64 downloadId)> releaseVaultCapacity;
    RuntimeLog log;
};

// The user's commands on a download that already exists: pause, resume,
// cancel and delete, carried out on whichever engine runs it. Every status
// change is a compare-and-set, so a command that loses a race to an engine
// (or the other way round) sees no change and backs off.
class DownloadControlOperations final : public std::enable_shared_from_this<DownloadControlOperations> {
public:
    explicit DownloadControlOperations(DownloadControlDeps deps);

    QCoro::Task<Result<Unit>> cancelDownload(qint64 id);
    QCoro::Task<Result<Unit>> deleteDownload(qint64 id, bool deleteFile = false, bool removeHistoryProjection = false);
    // The number of rows taken out of the history.
    QCoro::Task<Result<qint64>> deleteFailedDownloads(bool deleteFiles, QSet<qint64> keepIds);
    QCoro::Task<Result<qint64>> deleteCompletedDownloads(bool deleteFiles);
    QCoro::Task<Result<Unit>> pauseDownload(qint64 id);
    // Runs under a work lease; without one nothing changes.
    QCoro::Task<Result<Unit>> resumeDownload(qint64 id);

    // Whether the file at the row's name is one this download wrote; deletes it
    // when so. False when a file of its own could not be deleted.
    QCoro::Task<bool> deleteOwnedDownloadFile(DownloadEntity row);

private:
    QCoro::Task<> cancelAdmitted(qint64 id);
    QCoro::Task<> deleteAdmitted(qint64 id, bool deleteFile, bool removeHistoryProjection);
    QCoro::Task<qint64> deleteHistoryRows(DownloadStatus status, bool deleteFiles, QSet<qint64> keepIds);
    QCoro::Task<> pauseAdmitted(qint64 id);
    QCoro::Task<Result<Unit>> resumeAdmitted(qint64 id);
    QCoro::Task<> requeue(DownloadEntity row);
    QCoro::Task<> resumeYtDlpInPlaceOrReset(DownloadEntity row, bool* resumed);
    QCoro::Task<bool> prepareVaultBoundDelete(qint64 id);
    QCoro::Task<> releaseDaemonHoldForDelete(qint64 id);
    QCoro::Task<bool> isDaemonOwned(qint64 id);
    QCoro::Task<> stopNativeTask(DownloadEntity row);
    void warn(const QString& line) const;

    DownloadControlDeps m_deps;
};

// The download error that a row's daemon link cannot be served.
AppException daemonUnavailableError();

} // namespace korvel
