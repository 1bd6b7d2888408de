/*
 * Keeps the record that lets an interrupted YouTube download continue from its partial files.
 * attemptFailed stores a checkpoint of those files and appends the attempt to the workspace's
 * receipt; attemptStarting later reads that receipt, checks that it fits the new attempt and
 * restores the checkpoint. Both find the receipt through receiptOf, and the format identity comes
 * from the sidecar that recordedIdentity reads. A state that does not fit stops a start with an
 * exception, whereas a failed attempt reports its findings in a map.
 */
#include "features/ytdlp/data/ytdlp/youtube_recovery_records.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/worker.h"
#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

#include <QDir>
#include <QFile>

namespace korvel {

namespace {
const QString kInvalidState = QStringLiteral("The saved YouTube recovery state could not be validated.");

// The two flags tell the handler which half of the saved state failed the check.
[[noreturn]] void refuse(bool receiptValid, bool checkpointValid) {
    throw YtDlpException(YtDlpErrorType::unknown, kInvalidState,
                         {{QStringLiteral("youtube_recovery_checkpoint_valid"), checkpointValid},
                          {QStringLiteral("youtube_recovery_receipt_valid"), receiptValid}});
}

// The receipt of the workspace when it belongs to the download.
QCoro::Task<std::optional<YouTubeRecoveryReceipt>> receiptOf(qint64 downloadId, QString workspace) {
    auto reading = YouTubeRecoveryReceipt::read(workspace);
    std::optional<YouTubeRecoveryReceipt> receipt = co_await std::move(reading);
    // A receipt of another download counts as none. Empty ones are dropped too, which lets the
    // callers use attempts.last() without a check.
    if (!receipt || receipt->operationId != downloadId || receipt->attempts.isEmpty()) {
        co_return std::nullopt;
    }
    co_return receipt;
}

// Formats without a video codec are passed over, so a 1080 video beside an audio format gives
// 1080. The result is empty when no video format states a height.
std::optional<int> greatestVideoHeight(const YouTubeDownloadIdentity& identity) {
    std::optional<int> height;
    for (const auto& format : identity.formats) {
        if (format.height && format.videoCodec != QLatin1String("none")) {
            height = std::max(height.value_or(0), int(*format.height));
        }
    }
    return height;
}

QStringList formatIds(const YouTubeDownloadIdentity& identity) {
    QStringList ids;
    for (const auto& format : identity.formats) {
        ids << format.formatId;
    }
    return ids;
}

// What yt-dlp recorded for this attempt. A run of one format writes its
// "requested" list as an empty object; it is made the empty list first.
QCoro::Task<std::optional<YouTubeDownloadIdentity>> recordedIdentity(const YtDlpRecoveryAttempt& attempt) {
    const QString sidecar = QDir(attempt.workspace)
                                .filePath(YouTubeDownloadIdentity::sidecarFileName(attempt.processAttemptIndex,
                                                                                   *attempt.chainId));
    // The repair must finish before the sidecar is read below, and it does file work, so it runs
    // on a worker. A sidecar over the size limit is left alone.
    auto normalize = [sidecar] {
        QFile file(sidecar);
        if (file.size() > YouTubeDownloadIdentity::maxSidecarBytes || !file.open(QIODevice::ReadWrite)) {
            return;
        }
        QByteArray text = file.readAll();
        // Both spellings have the same length, so the text can be written over the old one from
        // the start without truncating the file.
        const QByteArray fixed = QByteArray(text).replace("\"requested\":{}", "\"requested\":[]");
        if (fixed != text && file.seek(0)) {
            file.write(fixed);
        }
    };
    co_await runOnWorker(std::move(normalize));
    auto reading = YouTubeDownloadIdentity::readLastValid(sidecar);
    co_return co_await std::move(reading);
}
} // namespace

// Decides what a new attempt may reuse. Without a receipt the resume is empty. Inside a chain, a
// receipt that does not match is an error; outside one, a missing checkpoint just means a start
// without restored files.
QCoro::Task<YtDlpRecoveryResume> YouTubeRecoveryRecords::attemptStarting(YtDlpRecoveryAttempt a) {
    auto reading = receiptOf(a.downloadId, a.workspace);
    const std::optional<YouTubeRecoveryReceipt> receipt = co_await std::move(reading);
    YtDlpRecoveryResume resume;
    if (!receipt) {
        co_return resume;
    }
    const YouTubeRecoveryAttemptReceipt& last = receipt->attempts.last();
    // Set before the early returns below, so the HLS fallback and a start without a checkpoint
    // also learn the height reached before.
    resume.retainedHeight = greatestVideoHeight(last.identity);
    if (a.inChain()) {
        // The HLS fallback runs beside the kept DASH checkpoint, never from it.
        if (a.attempt->transport == YouTubeTransport::hls) {
            co_return resume;
        }
        // Partial files may be continued only by a later attempt of the same chain with the same
        // sign-in mode, policy revision and execution key. Attempt 3 may follow a recorded 2, but
        // not a recorded 3.
        const bool sameRun = receipt->recoveryChainId == *a.chainId &&
                             last.processAttemptIndex < a.processAttemptIndex &&
                             last.authMode == toString(a.attempt->authMode) &&
                             last.policyRevision == a.attempt->policyRevision &&
                             last.executionKey == a.attempt->executionKey;
        resume.exactFormat = last.identity.exactFormatSelector();
        if (!sameRun || last.checkpoints.isEmpty() || !resume.exactFormat) {
            refuse(false, !last.checkpoints.isEmpty());
        }
        // Counts as at least one recovery even if the receipt lists no failure for this mode, and
        // never exceeds the maximum.
        resume.httpRecovery =
            std::clamp(receipt->failedAttemptsForAuthMode(last.authMode), 1, kMaxYouTubeHttpRecoveries);
    } else if (last.checkpoints.isEmpty()) {
        co_return resume;
    }
    auto restoring = YouTubeRecoveryCheckpoint::restore(last.checkpoints, a.workspace);
    const bool restored = co_await std::move(restoring);
    // The receipt itself passed by this point, so only the checkpoint is reported as invalid.
    if (!restored) {
        refuse(true, false);
    }
    appLogger().info(
        QStringLiteral("[yt-dlp] Download %1 resumes from its YouTube recovery checkpoint").arg(a.downloadId));
    co_return resume;
}

// Fills the map step by step, and an early return hands back what is known so far. Until the
// append below succeeds, this code leaves the previous receipt as it was.
QCoro::Task<QVariantMap> YouTubeRecoveryRecords::attemptFailed(YtDlpRecoveryAttempt a, qint64 partialBytes,
                                                               bool refusedWithHttp403) {
    QVariantMap d;
    // The chain id and the attempt are dereferenced from here on, and recordedIdentity needs the
    // id as well, so an attempt outside a chain must leave first.
    if (!a.inChain()) {
        co_return d;
    }
    const YouTubeAttempt& attempt = *a.attempt;
    d.insert(QStringLiteral("engine_revision"), youtubeEngineRevision(a.usesPoTokenProvider, a.ytdlpVersion));
    auto identifying = recordedIdentity(a);
    const std::optional<YouTubeDownloadIdentity> identity = co_await std::move(identifying);
    d.insert(QStringLiteral("youtube_identity_sidecar_valid"), identity.has_value());
    if (identity) {
        d.insert(QStringLiteral("selected_format_identity"), formatIds(*identity));
    }
    auto reading = receiptOf(a.downloadId, a.workspace);
    const std::optional<YouTubeRecoveryReceipt> previous = co_await std::move(reading);
    const bool continued = previous && previous->recoveryChainId == *a.chainId;
    // For now this tells whether an earlier receipt of the same chain exists; the result of the
    // append replaces it later.
    d.insert(QStringLiteral("youtube_recovery_receipt_valid"), continued);
    // Without a known identity or a single partial byte there is nothing that a later attempt
    // could continue.
    if (!identity || partialBytes < 1) {
        co_return d;
    }
    const QString mode = toString(attempt.authMode);
    const QString transport = toString(attempt.transport);
    QList<YouTubeRecoveryCheckpointEntry> checkpoints;
    // Bytes of a different format must not be added to the recorded partial files. A direct
    // attempt whose identity does not fit ends here with the old receipt in place; the HLS
    // fallback is exempt because its own partial is not checkpointed.
    if (continued && !identity->isAppendCompatibleWith(previous->attempts.last().identity) &&
        attempt.transport == YouTubeTransport::direct) {
        d.insert(QStringLiteral("source"), QStringLiteral("youtube_recovery_identity_guard"));
        co_return d;
    }
    if (continued && attempt.transport == YouTubeTransport::hls) {
        // The fallback's own partial is not resumed; the DASH checkpoint stays recorded.
        checkpoints = previous->attempts.last().checkpoints;
    } else if (continued && !previous->attempts.last().checkpoints.isEmpty()) {
        const auto recorded = previous->attempts.last().checkpoints;
        auto inspecting = YouTubeRecoveryCheckpoint::inspectWorkingProgress(recorded, a.workspace);
        const YouTubeRecoveryProgressState progress = co_await std::move(inspecting);
        // A checkpoint moves on only if the working files grew beyond the recorded one; otherwise
        // nothing new is recorded.
        if (progress != YouTubeRecoveryProgressState::advanced) {
            d.insert(QStringLiteral("source"), QStringLiteral("youtube_recovery_progress_guard"));
            co_return d;
        }
        auto advancing = YouTubeRecoveryCheckpoint::advance(recorded, a.processAttemptIndex, a.saveFolder, a.workspace);
        const YouTubeRecoveryCheckpointResult advanced = co_await std::move(advancing);
        // A missing result becomes an empty list, which is reported below as an invalid checkpoint
        // and ends the recording.
        checkpoints = advanced.entries.value_or(QList<YouTubeRecoveryCheckpointEntry>{});
    } else {
        auto creating = YouTubeRecoveryCheckpoint::create(a.saveFolder, a.workspace);
        const YouTubeRecoveryCheckpointResult created = co_await std::move(creating);
        checkpoints = created.entries.value_or(QList<YouTubeRecoveryCheckpointEntry>{});
    }
    d.insert(QStringLiteral("youtube_recovery_checkpoint_valid"), !checkpoints.isEmpty());
    if (checkpoints.isEmpty()) {
        co_return d;
    }
    YouTubeRecoveryAttemptReceipt record;
    record.processAttemptIndex = a.processAttemptIndex;
    record.authMode = mode;
    record.policyRevision = attempt.policyRevision;
    record.executionKey = attempt.executionKey;
    record.engineRevision = d.value(QStringLiteral("engine_revision")).toString();
    record.partialBytes = partialBytes;
    record.identity = *identity;
    record.transport = transport;
    record.checkpoints = checkpoints;
    // A new locator is considered only after a 403 on the direct transport; other failures do not
    // qualify the attempt.
    record.locatorRefreshEligible = refusedWithHttp403 && attempt.transport == YouTubeTransport::direct;
    auto appending = YouTubeRecoveryReceipt::appendAttemptAtomic(record, a.workspace, a.downloadId, *a.chainId);
    const std::optional<YouTubeRecoveryReceipt> receipt = co_await std::move(appending);
    d.insert(QStringLiteral("youtube_recovery_receipt_valid"), receipt.has_value());
    if (!receipt) {
        co_return d;
    }
    // Pruning waits for the append: before it, the receipt on disk may still name older checkpoint
    // files, and deleting them would break the next resume if the append failed.
    auto pruning = YouTubeRecoveryCheckpoint::pruneUnreferenced(checkpoints, a.workspace);
    co_await std::move(pruning);
    // Both values come from the receipt that was just written, so the attempt recorded above is
    // part of them.
    d.insert(QStringLiteral("youtube_locator_refresh_eligible"), receipt->canRefreshLocatorForAuthMode(mode));
    d.insert(QStringLiteral("youtube_locator_refreshes_used"), receipt->locatorRefreshesUsedForAuthMode(mode));
    co_return d;
}

// Returns an empty list both outside a chain and when the sidecar holds no valid identity; callers
// cannot tell the two apart.
QCoro::Task<QStringList> YouTubeRecoveryRecords::selectedFormats(YtDlpRecoveryAttempt a) {
    if (!a.inChain()) {
        co_return QStringList{};
    }
    auto identifying = recordedIdentity(a);
    const std::optional<YouTubeDownloadIdentity> identity = co_await std::move(identifying);
    co_return identity ? formatIds(*identity) : QStringList{};
}

} // namespace korvel
