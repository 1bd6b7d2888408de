// How the monitor settles an attempt that produced no usable output:
// pause, interruption, deferred live start, post-processing time-out,
// cancellation, failure and the YouTube recovery attempts.
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_steps.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "features/download_runtime/domain/runtime/download_error_reports.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"
#include "features/download_runtime/domain/runtime/run_settings.h"
#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"
#include "features/ytdlp/data/ytdlp/ytdlp_workspaces.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/ytdlp/domain/telemetry_metadata_keys.h"

#include "core/utils/files/worker.h"

#include <QDir>

namespace korvel {

// An error with a known type keeps its own code. An unknown one is classified by the failure line
// taken from its message, not by the whole text.
DownloadErrorCode effectiveErrorCode(const YtDlpException& error) {
    if (error.type() != YtDlpErrorType::unknown) {
        return error.downloadErrorCode();
    }
    return DownloadErrorClassifier::classifyMessage(DownloadErrorClassifier::failureLineOf(error.message()));
}

// The first check that matches decides, so the order is the priority of outcomes: a pause or
// interruption outranks the rest and writes nothing here, and a completion outranks a
// cancellation. Only settleError can ask for a further attempt.
QCoro::Task<YtDlpAttemptMonitor::Next> YtDlpAttemptMonitor::settle(Attempt& attempt) {
    // Keeps the monitor alive over the awaits below. shared_from_this throws unless a shared_ptr
    // owns the monitor.
    auto self = shared_from_this();
    if (attempt.paused || attempt.interrupted) {
        co_return Next::settled;
    }
    // The stored temp path is cleared before the requeue, so the row does not go back to waiting
    // with this attempt's folder on record. If requeueing reports false, the row is failed
    // instead.
    if (attempt.liveDeferred) {
        co_await m_services.repository->updateTempDirPath(id(), std::nullopt);
        auto requeueing = m_services.liveStarts->requeueDeferred(id());
        if (!co_await std::move(requeueing)) {
            co_await fail(kLiveStartupDeferredMessage);
        }
        co_return Next::settled;
    }
    // An audio run that timed out passes this check. It can still complete below, and if it was
    // cancelled, settleCancelled writes the time-out message.
    if (attempt.guard.timedOut && !m_context.extractAudio()) {
        co_await settleTimedOut(attempt);
        co_return Next::settled;
    }
    if (attempt.completion) {
        co_await complete(attempt);
        co_return Next::settled;
    }
    if (attempt.cancelled) {
        co_await settleCancelled(attempt);
        co_return Next::settled;
    }
    // Neither completion, cancellation nor an error was recorded. settleError dereferences
    // attempt.error, so the empty case has to end here.
    if (!attempt.error) {
        co_await fail(QStringLiteral("Download ended unexpectedly"));
        co_return Next::settled;
    }
    co_return co_await settleError(attempt);
}

QCoro::Task<> YtDlpAttemptMonitor::settleTimedOut(const Attempt& attempt) {
    const QString budget = PostProcessingBudget::formatDurationForLog(attempt.guard.budget);
    const auto& plan = m_context.plan;
    if (!plan.recodeVideo && !attempt.guard.recodeOutputPhase) {
        co_await fail(QStringLiteral("FFmpeg merge exceeded ") + budget, DownloadErrorCode::ffmpegError);
        co_return;
    }
    m_services.write(LogLevel::info,
                     QStringLiteral("⏰ [FFmpeg] Recode exceeded ") + budget + QLatin1Char('.'));
    // The requested format wins, then the recode target, then a plain word. With no videoFormat
    // and recodeVideo "mp4" the message says MP4; with neither it says VIDEO.
    const QString target = plan.videoFormat.value_or(plan.recodeVideo.value_or(QStringLiteral("video")));
    co_await fail(QStringLiteral("FFmpeg post-processing exceeded ") + budget +
                      QStringLiteral(" while converting to ") + target.toUpper() +
                      QStringLiteral(". Try MKV/WebM for high-resolution YouTube videos to avoid a slow full "
                                     "conversion."),
                  DownloadErrorCode::ffmpegError);
}

// Tells apart a pause, a real cancellation and a time-out. settle has already taken the time-outs
// of runs that extract no audio, so the message at the end can speak of audio extraction.
QCoro::Task<> YtDlpAttemptMonitor::settleCancelled(const Attempt& attempt) {
    // settle has checked the attempt's own pause flag. This reads the stored status, so a pause
    // recorded only in the row is not overwritten with cancelled or failed.
    const bool paused = co_await isDownloadPaused();
    if (paused) {
        co_return;
    }
    if (!attempt.guard.timedOut) {
        co_await m_services.repository->updateTempDirPath(id(), std::nullopt);
        co_await m_services.repository->updateDownloadStatus(id(), DownloadStatus::cancelled);
        co_return;
    }
    co_await fail(QStringLiteral("FFmpeg post-processing exceeded ") +
                      PostProcessingBudget::formatDurationForLog(attempt.guard.budget) +
                      QStringLiteral(" during audio extraction."),
                  DownloadErrorCode::ffmpegError);
}

QCoro::Task<bool> YtDlpAttemptMonitor::isDownloadPaused() {
    const auto row = co_await m_services.repository->getDownloadById(id());
    const auto entity = row.dataOrNull();
    // Without an entity the download counts as not paused, and the cancellation goes ahead.
    co_return entity && entity->status == DownloadStatus::paused;
}

QCoro::Task<YtDlpAttemptMonitor::Next> YtDlpAttemptMonitor::settleError(const Attempt& attempt) {
    const DownloadErrorCode code = effectiveErrorCode(*attempt.error);
    const bool recovering = co_await tryYouTubeRecovery(attempt, code);
    if (recovering) {
        ++m_processAttemptIndex;
        co_return Next::furtherAttempt;
    }
    co_await finalFailure(*attempt.error, code);
    co_return Next::settled;
}

// Tries three routes in order: refresh the locators and resume, fall back to HLS, switch the auth
// mode. A route that applies changes the members the next attempt starts from, sets the row back
// to downloading and returns true. On false, this method has assigned none of those members, and
// settleError makes the error final.
QCoro::Task<bool> YtDlpAttemptMonitor::tryYouTubeRecovery(const Attempt& attempt, DownloadErrorCode code) {
    auto self = shared_from_this();
    const QVariantMap& d = attempt.error->metadata();
    const bool youtube = m_context.platform == VideoPlatform::youtube;
    const YouTubeFailureFacts facts = co_await youtubeFailureFacts(*attempt.error, youtube, m_counts.largestDownloaded,
                                                                   m_workspace, m_locatorRefreshesUsed);
    const qint64 maxPartial = facts.maxPartial;
    const YouTubeHttp403Phase phase = facts.phase;
    const int refreshesUsed = facts.refreshesUsed;
    if (facts.handled) {
        co_return false;
    }

    // Needs a partial that can be resumed and an HTTP 403 in mid-transfer; a one-shot request is
    // excluded. With refreshesUsed at 2 the counter becomes 3 and the log shows 3/3. With it at 3
    // the test fails and the HLS check follows.
    if (m_workspace && facts.resumable && !m_context.request.adaptiveOneShotRequest &&
        phase == YouTubeHttp403Phase::midTransfer && facts.refreshEligible && refreshesUsed < 3) {
        m_locatorRefreshesUsed = refreshesUsed + 1;
        // The resolved media info is dropped because the route is to be extracted again, while
        // m_workspace stays because its partial is to be resumed.
        m_resolvedMediaInfo.reset();
        m_services.write(
            LogLevel::warning,
            QStringLiteral("[yt-dlp] YouTube transfer received HTTP 403 after %1 bytes; re-extracting the "
                           "same route (locator refresh %2/3) and resuming the advanced partial.")
                .arg(maxPartial)
                .arg(m_locatorRefreshesUsed));
        co_await m_services.repository->updateDownloadStatus(id(), DownloadStatus::downloading);
        m_recoveryReason = QStringLiteral("locator_refresh");
        co_return true;
    }

    const auto& youtubeState = m_context.youtube;
    // HLS replaces only a direct transfer with at least one byte and one refresh behind it: 5000
    // bytes after 3 refreshes can pass, 5000 bytes after none cannot. m_hlsFallbackUsed, set
    // below, blocks a second use.
    if (youtubeState && youtubeState->policy.allowsHlsFallback && m_attempt &&
        m_attempt->transport == YouTubeTransport::direct && maxPartial >= 1 && refreshesUsed >= 1 &&
        facts.receiptValid && !m_hlsFallbackUsed && (facts.guardFailure || facts.hlsCode)) {
        const bool lowerQuality = m_services.settings->qualityFallbackEnabled();
        m_attempt = youtubeState->policy.hlsFallbackAttempt(lowerQuality, m_attempt->authMode,
                                                            m_context.request.requireWebViewSnapshot);
        // Mirrors a field of m_attempt, so it has to be updated along with m_attempt, here and in
        // the auth switch below.
        m_allowCookieSnapshot = m_attempt->allowCookieSnapshot;
        m_resolvedMediaInfo.reset();
        m_services.write(LogLevel::warning,
                         QStringLiteral("[yt-dlp] YouTube locator refresh failed; advancing once "
                                        "to isolated HLS while retaining the DASH checkpoint."));
        co_await m_services.repository->updateDownloadStatus(id(), DownloadStatus::downloading);
        m_recoveryReason = QStringLiteral("hls_fallback");
        m_hlsFallbackUsed = true;
        m_locatorRefreshesUsed = refreshesUsed;
        co_return true;
    }

    // A mid-transfer 403 that fitted neither route above ends here, since the auth switch below
    // deletes the partial files. The null checks cover the dereferences that follow.
    if (!youtubeState || !m_attempt || phase == YouTubeHttp403Phase::midTransfer) {
        co_return false;
    }
    const bool hasCookieFile =
        m_context.request.cookiesFile && !m_context.request.cookiesFile->trimmed().isEmpty();
    const auto next = youtubeState->policy.retryAfter(*m_attempt, code, hasCookieFile, maxPartial);
    if (!next) {
        co_return false;
    }
    const QString switchText =
        toString(m_attempt->authMode) + QStringLiteral("->") + toString(next->authMode);
    m_services.write(
        LogLevel::warning,
        phase == YouTubeHttp403Phase::beforeTransfer
            ? QStringLiteral("[yt-dlp] YouTube HTTP 403 before transfer (0 bytes); switching auth route: ") +
                  switchText
            : QStringLiteral("[yt-dlp] YouTube auth-mode retry: ") + switchText + QStringLiteral(" error=") +
                  toString(code));
    // Keeps the failure that led to the switch, so that finalFailure can report it instead of an
    // error met under the new auth mode. A later switch overwrites it.
    m_preSwitchFailure = PreSwitchFailure{code, attempt.error->message(), d};
    m_attempt = next;
    m_allowCookieSnapshot = next->allowCookieSnapshot;
    // The exchange empties m_workspace before the removal starts, so the next attempt does not
    // pick up the old folder even if deleting it fails. Such a failure is only logged.
    if (const auto folder = std::exchange(m_workspace, std::nullopt)) {
        auto remove = [path = *folder]() {
            QDir dir(path);
            return !dir.exists() || dir.removeRecursively();
        };
        const bool removed = co_await runOnWorker(std::move(remove));
        if (!removed) {
            m_services.write(LogLevel::warning,
                             vault() ? QStringLiteral("[yt-dlp] Vault auth-mode partial cleanup failed")
                                     : QStringLiteral("[yt-dlp] Could not clear partial files before YouTube "
                                                      "auth-mode retry: ") +
                                           *folder);
        }
    }
    co_await m_services.repository->updateTempDirPath(id(), std::nullopt);
    co_await m_services.repository->updateDownloadStatus(id(), DownloadStatus::downloading);
    m_recoveryReason = QStringLiteral("auth_switch");
    co_return true;
}

// Chooses the failure to put on record. An expired session wins and becomes loginRequired with
// this error's own text. Otherwise a failure saved before an auth switch replaces code, message
// and details together: if the first mode failed with A and the retry with B, the row fails with
// A.
QCoro::Task<> YtDlpAttemptMonitor::finalFailure(const YtDlpException& error, DownloadErrorCode code) {
    const QString& m = error.message();
    const bool expired = DownloadErrorClassifier::isYouTubeSessionExpired(m);
    DownloadErrorCode finalCode = code;
    QString finalMessage = m;
    QVariantMap finalDetails = error.metadata();
    if (expired) {
        finalCode = DownloadErrorCode::loginRequired;
    } else if (m_preSwitchFailure) {
        finalCode = m_preSwitchFailure->code;
        finalMessage = m_preSwitchFailure->message;
        finalDetails = m_preSwitchFailure->details;
    }
    if (m_preSwitchFailure) {
        m_services.write(LogLevel::info, QStringLiteral("📌 [yt-dlp] Cookie-drop retry escalated ") +
                                             toString(m_preSwitchFailure->code) + QStringLiteral(" → ") +
                                             toString(code) + QStringLiteral(". Surfacing original ") +
                                             toString(finalCode) +
                                             QStringLiteral(" to avoid login-loop artifact."));
    }
    // A vault download emits no telemetry here, and its stored text is a fixed prefix plus the
    // code, so the error message does not reach the row.
    if (!vault()) {
        emitFailureTelemetry(finalCode, finalMessage, finalDetails);
    }
    const QString stored =
        vault() ? QStringLiteral("vault_download_engine_error_") + toString(finalCode) : finalMessage;
    co_await fail(stored, finalCode);
}

// Starts from the error's own metadata and lays the row's facts over it, as insert replaces an
// existing key. An exception drops the report but does not reach finalFailure, which still has to
// fail the row.
void YtDlpAttemptMonitor::emitFailureTelemetry(DownloadErrorCode code, const QString& message,
                                               const QVariantMap& details) {
    try {
        const auto& row = m_context.row;
        QVariantMap metadata = details;
        metadata.insert(QStringLiteral("download_method"), row.downloadMethod);
        metadata.insert(QStringLiteral("yt_dlp_channel"), QStringLiteral("master-builds"));
        if (!details.contains(QStringLiteral("yt_dlp_version"))) {
            metadata.insert(QStringLiteral("yt_dlp_version"),
                            m_services.engine->installedVersion().value_or(QStringLiteral("unknown")));
        }
        metadata.insert(QStringLiteral("quality_label"), row.qualityLabel.value_or(QString()));
        metadata.insert(QStringLiteral("platform"), row.platform);
        metadata.insert(QStringLiteral("local_cookies_file_present"),
                        m_context.request.cookiesFile.has_value());
        metadata.insert(QStringLiteral("local_cookies_from_browser"),
                        m_context.cookies.browser ? QVariant(*m_context.cookies.browser) : QVariant());
        metadata.insert(QStringLiteral("fallback_chain_cursor"), 0);
        metadata.insert(QStringLiteral("fallback_chain_length"), int(m_context.cookies.fallbackChain.size()));
        metadata.insert(QStringLiteral("cookie_retry_attempted"), false);
        metadata.insert(QStringLiteral("app_retry_count"), 0);
        metadata.insert(QStringLiteral("terminal_error_code"), toString(code));
        metadata.insert(QStringLiteral("effective_error_code"), toString(code));
        metadata.insert(QStringLiteral("attempt_index"), 0);
        // This key and the next appear only when the message yields a value, so absence means not
        // found.
        if (const auto status = TelemetryMetadataKeys::extractHttpStatusCode(message)) {
            metadata.insert(QStringLiteral("http_status_code"), *status);
        }
        if (const auto protocol = TelemetryMetadataKeys::extractFormatProtocol(message)) {
            metadata.insert(QStringLiteral("format_protocol"), *protocol);
        }
        m_services.errorReports->report(row, code, toString(code) + QLatin1Char(':') + message,
                                        QStringLiteral("download"), metadata);
    } catch (...) {
        // A failure report must never stand in the way of the row's failure.
    }
}

QCoro::Task<> YtDlpAttemptMonitor::fail(QString message, std::optional<DownloadErrorCode> code) {
    co_await m_services.repository->failDownload(id(), std::move(message), code);
}

// Once m_terminalCommitted is set the row has its final status, so a late exception is only
// logged; failing the row then would overwrite that status. Before that point the row still needs
// an outcome and is failed.
QCoro::Task<> YtDlpAttemptMonitor::onUnexpectedError(std::exception_ptr error) {
    if (m_terminalCommitted) {
        m_services.write(
            LogLevel::warning,
            vault()
                ? QStringLiteral("[yt-dlp] Vault post-completion error after terminal commit: "
                                 "internal_error")
                : QStringLiteral("⚠️ [yt-dlp] Post-completion error after terminal commit — keeping "
                                 "committed status: ") +
                      errorText(error));
        co_return;
    }
    m_services.write(LogLevel::error, vault() ? QStringLiteral("[yt-dlp] Vault background monitoring failed: "
                                                               "internal_error")
                                              : QStringLiteral("❌ [yt-dlp] Background monitoring failed: ") +
                                                    errorText(error));
    const QString stored = vault() ? QStringLiteral("vault_download_failed_internal_error")
                                   : QStringLiteral("yt-dlp download failed: ") +
                                         AppExceptionX::readableMessage(error, m_services.tr());
    co_await fail(stored);
}

// Discards the one-shot request if the run has one; other runs have nothing to release here.
void YtDlpAttemptMonitor::exitCleanup() {
    if (m_context.request.adaptiveOneShotRequest) {
        m_context.request.adaptiveOneShotRequest->discard();
    }
}

} // namespace korvel
