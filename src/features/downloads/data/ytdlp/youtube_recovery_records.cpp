/*
 * Before an attempt starts, puts a workspace back to the checkpoints of its last recorded YouTube
 * attempt, or stops the start with an exception if that fails.
 */
#include "features/downloads/data/ytdlp/youtube_recovery_records.h"

#include "core/logging/app_logger.h"
#include "features/downloads/data/recovery/youtube_recovery_receipt.h"
#include "features/downloads/data/ytdlp/ytdlp_exception.h"

namespace korvel {

QCoro::Task<> YouTubeRecoveryRecords::attemptStarting(qint64 downloadId, QString workspace) {
    auto reading = YouTubeRecoveryReceipt::read(workspace);
    const std::optional<YouTubeRecoveryReceipt> receipt = co_await std::move(reading);
    // Nothing to resume is a normal case: no receipt, one belonging to another download, or a last
    // attempt without checkpoints. The order matters, since last() needs a non-empty list.
    if (!receipt || receipt->operationId != downloadId || receipt->attempts.isEmpty() ||
        receipt->attempts.last().checkpoints.isEmpty()) {
        co_return;
    }
    auto restoring = YouTubeRecoveryCheckpoint::restore(receipt->attempts.last().checkpoints, workspace);
    const bool restored = co_await std::move(restoring);
    if (!restored) {
        // The metadata separates the two findings: the receipt was usable, its checkpoints were
        // not.
        throw YtDlpException(YtDlpErrorType::unknown,
                             QStringLiteral("The saved YouTube recovery state could not be validated."),
                             {{QStringLiteral("youtube_recovery_checkpoint_valid"), false},
                              {QStringLiteral("youtube_recovery_receipt_valid"), true}});
    }
    appLogger().info(
        QStringLiteral("[yt-dlp] Download %1 resumes from its YouTube recovery checkpoint").arg(downloadId));
}

} // namespace korvel
