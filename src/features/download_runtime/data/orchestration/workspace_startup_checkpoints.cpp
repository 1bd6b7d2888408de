/*
 * Tells start-up recovery what an interrupted yt-dlp download left in its workspace folder and
 * whether it can still be used. Two receipts steer the answers: the promotion receipt covers a
 * finished file on its way to the save folder, the recovery receipt covers saved pieces of an
 * unfinished transfer. The recovery paths go through one helper that turns down a receipt written
 * for another download. Absent or unusable state comes back as an empty value, false or a zero
 * byte count. The class keeps nothing between calls except the optional integrity service.
 */
#include "features/download_runtime/data/orchestration/workspace_startup_checkpoints.h"

#include "core/utils/files/worker.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/ytdlp/data/recovery/youtube_promotion_receipt.h"
#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {
// Matches by file name alone: "clip.mp4.part" and "clip.mp4.part-Frag12" count as partial media,
// "clip.info.json" does not.
bool isMediaPartialName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QLatin1String(".part")) || name.contains(QLatin1String(".part-Frag"));
}

// The workspace's recovery receipt when it belongs to the download.
QCoro::Task<std::optional<YouTubeRecoveryReceipt>> ownReceipt(qint64 downloadId, QString workspace) {
    auto reading = YouTubeRecoveryReceipt::read(std::move(workspace));
    std::optional<YouTubeRecoveryReceipt> receipt = co_await std::move(reading);
    // A receipt without attempts is treated as no receipt, which is why the callers may use
    // attempts.last() without checking for an empty list.
    if (!receipt || receipt->operationId != downloadId || receipt->attempts.isEmpty()) {
        co_return std::nullopt;
    }
    co_return receipt;
}
} // namespace

WorkspaceStartupCheckpoints::WorkspaceStartupCheckpoints(std::shared_ptr<FileIntegrityService> integrity)
    : m_integrity(std::move(integrity)) {}

bool WorkspaceStartupCheckpoints::hasPromotionReceipt(const QString& workspace) const {
    const QDir folder(workspace);
    // The temporary name counts too, so a receipt whose writing was cut short is still noticed.
    return QFileInfo::exists(folder.filePath(YouTubePromotionReceipt::fileName)) ||
           QFileInfo::exists(folder.filePath(YouTubePromotionReceipt::temporaryName));
}

QCoro::Task<std::optional<YouTubeStartupCheckpoints::Promotion>>
WorkspaceStartupCheckpoints::reconcilePromotion(QString workspace, qint64 downloadId, QString saveFolder) {
    auto reconciling = YouTubePromotionReceipt::reconcile(std::move(workspace), downloadId, std::move(saveFolder));
    const std::optional<YouTubePromotionResult> result = co_await std::move(reconciling);
    if (!result) {
        co_return std::nullopt;
    }
    co_return Promotion{result->outputPath, result->bytes, result->hlsVideoFallback};
}

QCoro::Task<YouTubeStartupCheckpoints::Verdict> WorkspaceStartupCheckpoints::verifyPromotedOutput(QString outputPath,
                                                                                                 QString saveFolder) {
    if (!m_integrity) {
        co_return Verdict{};
    }
    // The local copy keeps the service alive while the coroutine is suspended.
    const auto integrity = m_integrity;
    auto verifying = integrity->verifyFile(std::move(outputPath), false);
    const FileIntegrityResult result = co_await std::move(verifying);
    // Only a fatal finding rejects the output; an invalid but non-fatal result passes just like a
    // valid one.
    if (result.isValid || !result.isFatal) {
        co_return Verdict{};
    }
    // For a vault folder the stored detail is a fixed code, so the service's reason does not reach
    // the row.
    const QString detail = looksLikeVaultInboxPath(saveFolder)
                               ? QStringLiteral("vault_download_failed")
                               : result.reason.value_or(QStringLiteral("Downloaded file failed integrity check"));
    co_return Verdict{true, DownloadErrorCodeX::toStoredMessage(result.errorCode.value_or(DownloadErrorCode::ffmpegError), detail)};
}

QCoro::Task<YouTubeStartupCheckpoints::Checkpoint>
WorkspaceStartupCheckpoints::reconcileCheckpoint(qint64 downloadId, std::optional<QString> workspace) {
    if (!workspace) {
        co_return Checkpoint{};
    }
    auto looking = YouTubeRecoveryCheckpoint::hasCheckpoint(*workspace);
    if (!co_await std::move(looking)) {
        co_return Checkpoint{};
    }
    auto reading = ownReceipt(downloadId, *workspace);
    const std::optional<YouTubeRecoveryReceipt> receipt = co_await std::move(reading);
    // A checkpoint exists here, but no receipt of this download lists any entries for it, so it is
    // reported as found with nothing to continue from.
    if (!receipt || receipt->attempts.last().checkpoints.isEmpty()) {
        co_return Checkpoint{true, 0, false};
    }
    const auto entries = receipt->attempts.last().checkpoints;
    // The entries are restored before any bytes are counted, and a failed restore reports zero
    // rather than a size the workspace may not hold.
    auto restoring = YouTubeRecoveryCheckpoint::restore(entries, *workspace);
    if (!co_await std::move(restoring)) {
        co_return Checkpoint{true, 0, false};
    }
    // Only media partials add to the sum: entries of 700 bytes for "v.mp4.part" and 50 for
    // "v.info.json" give 700. With no media partial the sum stays 0 and the last flag is false.
    qint64 bytes = 0;
    for (const auto& entry : entries) {
        if (isMediaPartialName(entry.workingRelativePath)) {
            bytes += entry.checkpointBytes;
        }
    }
    co_return Checkpoint{true, bytes, bytes > 0};
}

QCoro::Task<bool> WorkspaceStartupCheckpoints::hasWorkingMediaPartial(QString workspace) {
    auto looking = YouTubeRecoveryCheckpoint::hasWorkingMediaPartial(std::move(workspace));
    co_return co_await std::move(looking);
}

QCoro::Task<bool> WorkspaceStartupCheckpoints::hasMediaOutputCheckpoint(QString workspace) {
    auto looking = MediaOutputCheckpoint::hasState(std::move(workspace));
    co_return co_await std::move(looking);
}

QCoro::Task<bool> WorkspaceStartupCheckpoints::hasRecoverableTempDirectory(DownloadEntity row) {
    // Only a failed yt-dlp row with a stored folder is looked at; the null test comes before the
    // path is dereferenced.
    if (row.downloadMethod != QLatin1String("ytdlp") || row.status != DownloadStatus::failed || !row.tempDirPath ||
        row.tempDirPath->isEmpty()) {
        co_return false;
    }
    const QString workspace = *row.tempDirPath;
    auto reading = ownReceipt(row.id, workspace);
    const std::optional<YouTubeRecoveryReceipt> receipt = co_await std::move(reading);
    // An empty entry list must be refused here, because the loop below would answer true for it.
    if (!receipt || receipt->hasFailedHlsFallback() || receipt->attempts.last().checkpoints.isEmpty()) {
        co_return false;
    }
    // The folder and entries are captured by value because the check runs on a worker, away from
    // this coroutine's locals.
    auto checkEntries = [workspace, entries = receipt->attempts.last().checkpoints] {
        for (const auto& entry : entries) {
            const QFileInfo kept(QDir(workspace).filePath(entry.checkpointRelativePath));
            // One missing or resized file spoils the whole set: an entry recorded with 700 bytes
            // whose file now has 699 makes the folder unrecoverable.
            if (!kept.isFile() || kept.size() != entry.checkpointBytes) {
                return false;
            }
        }
        return true;
    };
    co_return co_await runOnWorker(std::move(checkEntries));
}

} // namespace korvel
