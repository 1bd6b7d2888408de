// Completion of a yt-dlp download: the output must exist, lie in the save
// folder, pass its integrity check and container guard before the row is
// completed; then the delivered labels, the workspace and the per-format
// originals are settled without ever undoing the completion.
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"
#include "features/download_runtime/data/orchestration/ytdlp_dash_originals.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"

#include <QFileInfo>

namespace korvel {

// Runs the checks in order and returns at the first one that rejects the file, having failed the
// row. Nothing marks the row completed until all of them have passed, so a new check belongs
// before the completing write. What follows that write only tidies up and adds labels.
QCoro::Task<> YtDlpAttemptMonitor::complete(const Attempt& attempt) {
    auto self = shared_from_this();
    // The attempt must carry a completion event; the optional is dereferenced without a test.
    const YtDlpDownloadComplete& done = *attempt.completion;
    QString path = done.outputPath;
    const QString saveFolder = m_context.request.savePath;
    ReportedOutput output = co_await inspectReportedOutput(path, saveFolder);
    if (!output.exists || output.size == 0) {
        // yt-dlp may still be renaming the file when it reports it.
        const ReportedOutput again = co_await inspectReportedOutput(path, saveFolder);
        // The second reading replaces the first only when it shows a non-empty file. Otherwise the
        // first reading stands and also decides which of the two errors below is stored.
        if (again.exists && again.size >= 1) {
            m_services.write(
                LogLevel::info,
                vault() ? QStringLiteral("[yt-dlp] Vault payload appeared at its exact path")
                        : QStringLiteral("🔄 [yt-dlp] Output file not found at parsed path, and it became "
                                         "available on exact recheck: ") +
                              path);
            output = again;
        }
    }
    if (!output.exists || output.size == 0) {
        m_services.write(
            LogLevel::error,
            vault() ? QStringLiteral("[yt-dlp] Vault payload missing or empty")
                    : QStringLiteral("❌ [yt-dlp] Output file missing or empty! Path: %1, exists: %2, "
                                     "size: %3")
                          .arg(path, output.exists ? QStringLiteral("true") : QStringLiteral("false"))
                          .arg(output.size));
        // An empty file and a missing one get different codes: a size of 0 is blamed on the merge
        // step as ffmpegError, an absent file becomes pathNotFound. Neither branch clears the
        // stored workspace path here, unlike the rejections further down.
        if (output.exists) {
            co_await fail(QStringLiteral("Download produced an empty file (merge may have failed)"),
                          DownloadErrorCode::ffmpegError);
        } else {
            co_await fail(QStringLiteral("Output file not found after download (merge may have failed)"),
                          DownloadErrorCode::pathNotFound);
        }
        co_return;
    }
    // A file name template may name other folders; only a file in the save
    // folder itself completes the download.
    if (!output.insideSaveFolder) {
        m_services.write(LogLevel::error,
                         vault() ? QStringLiteral("[yt-dlp] Vault payload outside its folder")
                                 : QStringLiteral("❌ [yt-dlp] Output lies outside the save folder: ") + path);
        // The workspace path is cleared before the row fails. A failed row without that path is
        // turned down by WorkspaceStartupCheckpoints::hasRecoverableTempDirectory, so the rejected
        // output does not lead to a resume from its workspace.
        co_await m_services.repository->updateTempDirPath(id(), std::nullopt);
        co_await fail(QStringLiteral("Output file is outside the save folder"),
                      DownloadErrorCode::pathNotFound);
        co_return;
    }
    // From here on the path found by the inspection replaces the one yt-dlp reported, so the
    // checks, the file name and the clean-up all work on the same file.
    path = *output.insideSaveFolder;
    const qint64 size = output.size;

    // A completion that already carries a verified media checkpoint skips the integrity check, but
    // it still has to pass the container guard below.
    if (!done.hasVerifiedMediaCheckpoint) {
        // The address the media came from is preferred; the plan's own URL stands in when no
        // separate source is stored.
        const QString source = m_context.plan.sourceUrl.value_or(m_context.plan.url);
        auto integrity = m_services.fileIntegrity;
        const FileIntegrityResult result =
            co_await integrity->verifyFileAgainstSource(path, m_context.requireAudioStream(), source);
        // There are three ways on from here: a valid result continues silently, an invalid fatal
        // one fails the row, and an invalid non-fatal one is logged as a warning and still
        // completes.
        if (!result.isValid && result.isFatal) {
            const QString reason = result.reason.value_or(QString());
            m_services.write(
                LogLevel::error,
                vault() ? QStringLiteral("[FileIntegrity] Vault payload failed integrity validation")
                        : QStringLiteral("❌ [FileIntegrity] yt-dlp output failed FATAL integrity check: "
                                         "%1 — marking download failed (file: %2 bytes at %3)")
                              .arg(reason)
                              .arg(size)
                              .arg(path));
            co_await m_services.repository->updateTempDirPath(id(), std::nullopt);
            // A vault download stores a fixed code instead of the reason, in line with the vault
            // log texts in this method, which leave out the path and the file details.
            const QString stored =
                vault() ? QStringLiteral("vault_download_integrity_failed")
                        : result.reason.value_or(QStringLiteral("Downloaded file failed integrity check"));
            co_await fail(stored, result.errorCode.value_or(DownloadErrorCode::ffmpegError));
            co_return;
        }
        if (!result.isValid) {
            m_services.write(
                LogLevel::warning,
                vault() ? QStringLiteral("[FileIntegrity] Vault payload has a non-fatal integrity warning")
                        : QStringLiteral("⚠️ [FileIntegrity] yt-dlp output has integrity warning: %1 — "
                                         "completing download anyway (file: %2 bytes)")
                              .arg(result.reason.value_or(QString()))
                              .arg(size));
        }
    }
    m_services.write(LogLevel::info,
                     vault()
                         ? QStringLiteral("[yt-dlp] Vault payload validated")
                         : QStringLiteral("✅ [yt-dlp] Output validated: %1 (%2 bytes)").arg(path).arg(size));

    const auto& plan = m_context.plan;
    const bool video = !m_context.extractAudio();
    // An empty result means the container is acceptable. If mp4 was expected and the file is a
    // webm, the result holds both names and the row fails with them in its message, without an
    // explicit error code.
    const auto mismatch = guardedContainerMismatch(done, path, plan.audioFormat, m_context.extractAudio(),
                                                   plan.videoFormat, m_context.request.playbackTarget);
    if (mismatch) {
        m_services.write(
            LogLevel::error,
            vault() ? QStringLiteral("[C3 fresh-path guard] Vault payload container mismatch")
                    : QStringLiteral("❌ [C3 fresh-path guard] expected .%1 but got .%2 at %3. Marking "
                                     "download failed instead of completing with wrong container.")
                          .arg(mismatch->expected, mismatch->actual, path));
        co_await m_services.repository->updateTempDirPath(id(), std::nullopt);
        co_await fail(
            QStringLiteral("Container mismatch — expected .%1 but output is .%2. The source may not provide "
                           "a %1-native stream.")
                .arg(mismatch->expected, mismatch->actual));
        co_return;
    }

    const QString baseName = QFileInfo(path).fileName();
    std::optional<QString> renamed;
    // The new name is passed on only when it differs: a row named "talk.mp4" whose file is "talk
    // (1).mp4" gets the second name, while equal names leave the optional empty.
    if (baseName != m_context.row.filename) {
        renamed = baseName;
    }
    // The final count lands after a progress write of the row still under way, never beside it.
    ProgressWriteThrottle::Write completing = [repository = m_services.repository, downloadId = id(), size,
                                               renamed]() -> QCoro::Task<> {
        co_await repository->completeDownload(downloadId, size, size, renamed);
    };
    // The write goes through the throttle instead of straight to the repository. The closure owns
    // copies of all it needs, so it does not depend on this frame.
    auto writing = m_services.progressWrites->writeFinal(id(), std::move(completing));
    co_await std::move(writing);
    // Set only once the completing write has returned. If that write throws, the flag stays false
    // and the error travels up to monitorDownload.
    m_terminalCommitted = true;

    // Each label that is present gets its own metadata write, in the order fallback, video, audio;
    // absent ones are skipped. The list is built after the commit, so labels are never written for
    // a rejected file.
    QList<std::optional<QString>> labels;
    labels.append(attempt.labels.hlsFallback);
    labels.append(attempt.labels.video);
    labels.append(attempt.labels.audio);
    for (const auto& label : labels) {
        if (label) {
            co_await m_services.repository->updateDownloadMetadata(id(), std::nullopt, std::nullopt,
                                                                   std::nullopt, label);
        }
    }

    // The vault flag and the id are copied out so that the failure line can be built without
    // touching the monitor.
    const bool contentBlind = vault();
    const qint64 downloadId = id();
    std::function<QString(const QString&)> failureLine = [contentBlind, downloadId](const QString& error) {
        return contentBlind ? QStringLiteral("Vault recovery checkpoint retirement failed after commit")
                            : QStringLiteral("[YouTube recovery] checkpoint retirement failed after "
                                             "completion for #%1: %2")
                                  .arg(downloadId)
                                  .arg(error);
    };
    const bool retired = co_await retireRunWorkspace(m_services, id(), m_workspace, std::move(failureLine));
    // The stored path goes only after the workspace was really retired. If that fails, the row
    // keeps pointing at the folder that is still there.
    if (retired) {
        co_await m_services.repository->updateTempDirPath(id(), std::nullopt);
    }
    // The clean-up of originals applies to video runs; an audio extraction ends here.
    if (video) {
        co_await cleanupDashOriginals(path, vault(), m_context.startedAt, m_services.runtimeLog());
    }
}

} // namespace korvel
