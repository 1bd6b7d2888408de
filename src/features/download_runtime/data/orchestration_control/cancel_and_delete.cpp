/*
 * Cancels downloads and deletes their rows, alone or in bulk by status. The public methods wrap an
 * inner coroutine in runCatching, so what the inner steps throw reaches the caller as a failed
 * Result. Cancelling commits the status first and then stops the engine that owns the row.
 * Deleting works the other way round: vault, daemon and file cleanup come before the row is
 * removed or hidden, so a failed cleanup leaves a row from which the delete can be asked again.
 */
#include "core/utils/files/file_utils.h"
#include "features/download_runtime/data/direct_download/direct_download_workspace.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/data/download_store/daemon_download_commands.h"
#include "features/download_runtime/data/orchestration_control/daemon_link_release.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "core/errors/result.h"
#include "features/extraction/domain/extraction/gallery_download_plan.h"

#include "features/extraction/domain/extraction/gallery_download_plan.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// The statuses a cancel may replace. Completed and failed are absent, so a cancel arriving after
// the end cannot overwrite the result.
const QList<DownloadStatus> kCancellable = {
    DownloadStatus::pending,   DownloadStatus::queued,     DownloadStatus::downloading,
    DownloadStatus::postProcessing, DownloadStatus::merging, DownloadStatus::remuxing,
    DownloadStatus::converting, DownloadStatus::paused,    DownloadStatus::waitingForNetwork,
};

bool isNativeMethod(const QString& method)
{
    return method == DownloadMethod::direct || method == DownloadMethod::directPostOnce;
}

bool isYtDlpMethod(const QString& method)
{
    return method == DownloadMethod::ytdlp || method == DownloadMethod::ytdlpSubtitle
        || method == DownloadMethod::ytdlpPostOnce;
}

// Statuses in which the row still waits for its turn. Paused is left out, so hiding a paused row
// keeps its status.
bool isQueuedLike(DownloadStatus status)
{
    return status == DownloadStatus::pending || status == DownloadStatus::queued
        || status == DownloadStatus::waitingForNetwork;
}

// A gallery request row names the source, not an output: outputs carry the
// "d<id>_" prefix, and a direct file's row names its output once it completed
// (before, the name it hopes for may be another file's). A recorded
// extraction failure names a ".url" placeholder.
bool namesNoFileOfItsOwn(const DownloadEntity& row)
{
    if (row.downloadMethod == DownloadMethod::galleryDl) {
        // A completed direct file keeps its plain output name without the prefix, so the plan has
        // to vouch for it before the prefix test below would disown it.
        if (row.status == DownloadStatus::completed) {
            const auto plan = GalleryDownloadPlan::tryFromJsonString(row.executionPlanJson);
            if (plan && plan->directFile)
                return false;
        }
        // For row 42, "d42_a.jpg" is its own output, while "d421_a.jpg" is not: the underscore
        // keeps one id from matching as the start of a longer one.
        return !QFileInfo(row.filename).fileName().startsWith(QStringLiteral("d%1_").arg(row.id));
    }
    return row.status == DownloadStatus::failed && row.filename.toLower().endsWith(QStringLiteral(".url"));
}

// The link test matters because exists() and isDir() follow symbolic links; without it, a link in
// place of the workspace would pass as a directory and be handed to the recursive removal.
bool isDirectoryNoFollow(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink() && info.isDir();
}

} // namespace

// The action holds a shared pointer to this object, which keeps it alive until the cancel ends
// even if the caller drops its own.
QCoro::Task<Result<Unit>> DownloadControlOperations::cancelDownload(qint64 id)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<>()> action = [self, id]() { return self->cancelAdmitted(id); };
    auto run = runCatching<void>(std::move(action));
    co_return co_await std::move(run);
}

// Works from the row as it was before the cancel, since its old status, method and workspace
// decide what has to be stopped. An unknown id ends quietly as a success.
QCoro::Task<> DownloadControlOperations::cancelAdmitted(qint64 id)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const auto stored = co_await data.getDownloadById(id);
    if (!stored)
        co_return;
    const DownloadEntity before = DownloadMapper::toDomain(*stored);
    // The status goes first: an engine finishing meanwhile finds the row
    // cancelled at its own conditional commit and drops its output.
    if (!co_await data.transitionDownloadStatusIfCurrent(kCancellable, id, DownloadStatus::cancelled)) {
        // A refused transition is no error when the row is already cancelled: the cleanup below
        // then runs again, which lets a repeated cancel finish one that failed halfway. A row that
        // is gone or has reached another status ends in the exception.
        const auto again = co_await data.getDownloadById(id);
        if (!again || DownloadMapper::toDomain(*again).status != DownloadStatus::cancelled)
            throw AppException::download(QStringLiteral("This download can no longer be cancelled."));
    }
    // A daemon-owned row goes no further than this branch: the local engines below hold nothing of
    // it to stop.
    if (co_await isDaemonOwned(id)) {
        if (m_deps.daemon)
            co_await m_deps.daemon->cancel(id);
        else
            co_await releaseDaemonLinkLocally(data, id);
        co_await m_deps.repository->deleteBrowserSecrets(before.browserIntentId, id, before.url);
        co_return;
    }
    // Taken from the earlier copy, because the stored status already reads cancelled by now.
    const bool running = DownloadStatusFamily::isUnderway(before.status);
    if (isNativeMethod(before.downloadMethod))
        co_await stopNativeTask(before);
    if (isYtDlpMethod(before.downloadMethod)) {
        co_await m_deps.ytdlp->cancelByDownloadId(id);
        // The engine is stopped before its workspace is discarded, so it does not write into a
        // folder being removed. The path is cleared once the discard has succeeded.
        if (before.tempDirPath) {
            if (!co_await m_deps.ytdlp->discardTempDownload(id, *before.tempDirPath)) {
                // Keeps the path on the row, so the leftover workspace can still be found. The row
                // stays cancelled and its browser secrets stay stored; cancelling again retries
                // the discard.
                co_await data.updateTempDirPath(id, before.tempDirPath);
                throw AppException::download(QStringLiteral("The download checkpoint could not be removed."));
            }
            co_await data.updateTempDirPath(id, std::nullopt);
        }
    }
    // The in-flight set is asked as well, because a gallery run may still be active although the
    // row's status was not an underway one.
    if (before.downloadMethod == DownloadMethod::galleryDl
        && (running || m_deps.repository->inFlight().runningGalleryDownloads.contains(id)))
        co_await m_deps.gallery->cancelRun(before);
    co_await m_deps.repository->deleteBrowserSecrets(before.browserIntentId, id, before.url);
}

QCoro::Task<Result<Unit>> DownloadControlOperations::deleteDownload(qint64 id, bool deleteFile, bool removeHistoryProjection)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<>()> action = [self, id, deleteFile, removeHistoryProjection]() {
        return self->deleteAdmitted(id, deleteFile, removeHistoryProjection);
    };
    auto run = runCatching<void>(std::move(action));
    co_return co_await std::move(run);
}

// With deleteFile the row and its media records are deleted; without it the row is hidden from the
// history. A row that cannot be found skips the file steps but still goes through the deletes by
// id.
QCoro::Task<> DownloadControlOperations::deleteAdmitted(qint64 id, bool deleteFile, bool removeHistoryProjection)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const auto stored = co_await data.getDownloadById(id);
    std::optional<DownloadEntity> row;
    if (stored)
        row = DownloadMapper::toDomain(*stored);
    if (row) {
        // Vault cleanup comes first and throws when it fails, before the daemon link or a file is
        // touched. A vault-bound row skips both file steps below, since releasing its capacity
        // deals with its inbox and workspace.
        const bool vaultBound = co_await prepareVaultBoundDelete(id);
        co_await releaseDaemonHoldForDelete(id);
        // Stops here while the row still exists; removing it first would leave a file that nothing
        // names any more.
        if (deleteFile && !vaultBound && !co_await deleteOwnedDownloadFile(*row))
            throw AppException::storage(QStringLiteral("download_file_not_deleted"));
        // The workspace goes even when the finished file is to be kept, as it holds partial data
        // and not the output.
        if (!vaultBound && row->tempDirPath && isDirectoryNoFollow(*row->tempDirPath))
            QDir(*row->tempDirPath).removeRecursively();
    }
    std::optional<QString> intentId;
    std::optional<QString> url;
    if (row) {
        intentId = row->browserIntentId;
        url = row->url;
    }
    co_await m_deps.repository->deleteBrowserSecrets(intentId, id, url);
    if (deleteFile) {
        co_await data.deleteDurableMediaAndDownload(id, removeHistoryProjection);
        co_return;
    }
    // A hidden row left in a waiting status could still be claimed for a start, so it is cancelled
    // before it disappears from view.
    if (row && isQueuedLike(row->status))
        co_await data.updateDownloadStatus(id, DownloadStatus::cancelled);
    co_await data.hideDownloadFromHistory(id, removeHistoryProjection);
}

// Returns false for a row without a vault binding and true once the binding's capacity is
// released; there is no quiet failure, as the remaining outcomes throw.
QCoro::Task<bool> DownloadControlOperations::prepareVaultBoundDelete(qint64 id)
{
    auto self = shared_from_this();
    auto binding = m_deps.vaultAdmission->hasDirectBinding(id);
    if (!co_await std::move(binding))
        co_return false;
    // The transfer must have stopped before its inbox is deleted. dataOrThrow turns a failed
    // cancel back into an exception, which ends the delete.
    const auto cancelled = co_await cancelDownload(id);
    cancelled.dataOrThrow();
    // Stays false when no release function was supplied, so a vault-bound row is then refused and
    // not deleted with its reservation still held.
    bool released = false;
    if (m_deps.releaseVaultCapacity)
        released = co_await m_deps.releaseVaultCapacity(id);
    if (!released)
        throw AppException::download(QStringLiteral("vault_cleanup_required"));
    co_return true;
}

QCoro::Task<> DownloadControlOperations::releaseDaemonHoldForDelete(qint64 id)
{
    auto self = shared_from_this();
    auto awaiting = isDaemonOwned(id);
    if (!co_await std::move(awaiting))
        co_return;
    if (m_deps.daemon)
        co_await m_deps.daemon->removeForLibraryDelete(id);
    else
        co_await releaseDaemonLinkLocally(m_deps.repository->localDataSource(), id);
}

// True means that nothing of this row stands in the way of deleting it, which includes having no
// file at all; false means its own file may still be on disk.
QCoro::Task<bool> DownloadControlOperations::deleteOwnedDownloadFile(DownloadEntity row)
{
    auto self = shared_from_this();
    if (namesNoFileOfItsOwn(row))
        co_return true;
    // An unfinished direct download may carry a name that belongs to somebody else's file. Unless
    // the workspace recorded that this very name was promoted, the file is left alone and the
    // answer is true.
    if (isNativeMethod(row.downloadMethod) && row.status != DownloadStatus::completed && row.tempDirPath) {
        const auto promoted = co_await DirectDownloadWorkspace::promotedFilename(*row.tempDirPath);
        if (promoted != row.filename)
            co_return true;
    }
    // The name is resolved against the save folder, so a stored name that leads out of it cannot
    // delete a file elsewhere.
    const auto path = FileUtils::resolvePathWithinRoot(row.filename, row.savePath);
    if (!path) {
        warn(QStringLiteral("Refused to delete download file outside its save directory: #%1").arg(row.id));
        co_return false;
    }
    if (co_await FileUtils::deleteFile(*path))
        co_return true;
    // The delete also reports failure when there was nothing to delete. exists() is false for a
    // link whose target is gone, so the link test is needed to notice that such an entry is still
    // there.
    const QFileInfo entry(*path);
    if (!entry.exists() && !entry.isSymLink())
        co_return true;
    // A real directory at this path is not the file the row wrote; it stays, and the row may go.
    if (entry.isDir() && !entry.isSymLink())
        co_return true;
    warn(QStringLiteral("Could not delete download file: %1").arg(*path));
    co_return false;
}

QCoro::Task<Result<qint64>> DownloadControlOperations::deleteFailedDownloads(bool deleteFiles, QSet<qint64> keepIds)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<qint64>()> action = [self, deleteFiles, keepIds]() {
        return self->deleteHistoryRows(DownloadStatus::failed, deleteFiles, keepIds);
    };
    auto run = runCatching<qint64>(std::move(action));
    co_return co_await std::move(run);
}

QCoro::Task<Result<qint64>> DownloadControlOperations::deleteCompletedDownloads(bool deleteFiles)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<qint64>()> action = [self, deleteFiles]() {
        return self->deleteHistoryRows(DownloadStatus::completed, deleteFiles, {});
    };
    auto run = runCatching<qint64>(std::move(action));
    co_return co_await std::move(run);
}

// Works in passes over one fixed selection: vault cleanup, then files, then daemon links and
// secrets, then the rows. An exception in an early pass therefore leaves the rows of the whole
// batch in place.
QCoro::Task<qint64> DownloadControlOperations::deleteHistoryRows(DownloadStatus status, bool deleteFiles, QSet<qint64> keepIds)
{
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    QList<DownloadEntity> rows;
    for (const auto& stored : co_await data.getDownloadsByStatus(status)) {
        // Vaulted rows and rows already hidden are not part of the visible history, so they are
        // neither deleted here nor counted.
        if (stored.boolean(QStringLiteral("is_vaulted")) || !stored.boolean(QStringLiteral("history_visible")))
            continue;
        const DownloadEntity row = DownloadMapper::toDomain(stored);
        if (!keepIds.contains(row.id))
            rows.append(row);
    }
    QSet<qint64> vaultBound;
    for (const auto& row : rows) {
        if (co_await prepareVaultBoundDelete(row.id))
            vaultBound.insert(row.id);
    }
    // Rows whose file could not be deleted. They keep their daemon link, secrets and history
    // entry, and one such row does not stop the others.
    QSet<qint64> kept;
    if (deleteFiles) {
        for (const auto& row : rows) {
            if (!vaultBound.contains(row.id) && !co_await deleteOwnedDownloadFile(row))
                kept.insert(row.id);
        }
        if (!kept.isEmpty())
            warn(QStringLiteral("Kept %1 download(s) whose files could not be deleted").arg(kept.size()));
    }
    for (const auto& row : rows) {
        if (kept.contains(row.id))
            continue;
        co_await releaseDaemonHoldForDelete(row.id);
        co_await m_deps.repository->deleteBrowserSecrets(row.browserIntentId, row.id, row.url);
    }
    if (deleteFiles) {
        for (const auto& row : rows) {
            if (!kept.contains(row.id))
                co_await data.deleteDurableMediaAndDownload(row.id, true);
        }
    } else if (status == DownloadStatus::failed) {
        // This call is not given the rows selected above, so the ids to spare have to be passed
        // again.
        co_await data.deleteFailedDownloads(keepIds.values());
    } else {
        co_await data.deleteCompletedDownloads();
    }
    // With 5 rows selected and 2 files that could not be deleted, the answer is 3. Without
    // deleteFiles nothing is kept back, so it is the full selection.
    co_return qint64(rows.size() - kept.size());
}

} // namespace korvel
