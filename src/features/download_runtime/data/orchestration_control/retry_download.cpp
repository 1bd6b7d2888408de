// Retry of an existing row: the checks that it may run again, the workspace
// and browser context it runs with, the retry budget and back-off, the
// compare-and-set move to downloading and the hand-over to its engine.
#include "core/platform/timer_source.h"
#include "core/utils/json.h"
#include "core/utils/random/random_source.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/browser/domain/browser_download_envelope.h"
#include "features/browser/domain/browser_format_error.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/web_origin.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/domain/orchestration/ytdlp_retry_request.h"
#include "features/download_runtime/data/download_store/daemon_download_commands.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/download_runtime/data/orchestration_control/gallery_failure_message.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "features/download_runtime/data/orchestration_control/browser_recipe_restore.h"
#include "features/download_model/domain/services/download_referer_holder.h"

#include <QUrl>

namespace korvel {

namespace {

// Compared with the row's stored retryCount: counts 0, 1 and 2 leave an attempt, while 3 is spent.
constexpr int kRetryBudget = 3;

// Both methods share the stop check, the orphan check and the final hand-over. The checkpoint,
// browser context and disk space steps apply to the plain yt-dlp method alone.
bool isYtdlpMethod(const QString& method) {
    return method == DownloadMethod::ytdlp || method == DownloadMethod::ytdlpSubtitle;
}

// A vault row's log carries only a code: its error may name what the vault hides.
QString browserRecipeFailureLine(const DownloadEntity& row, const std::exception_ptr& failure) {
    if (looksLikeVaultInboxPath(row.savePath)) {
        const QString code = errorIs<browser::BrowserFormatError>(failure) ? QStringLiteral("internal_error")
                                                                           : QStringLiteral("unknown_error");
        return QStringLiteral("Vault Browser recipe restore failed for download %1: %2").arg(row.id).arg(code);
    }
    return QStringLiteral("Browser recipe restore failed for download %1: %2").arg(row.id).arg(errorText(failure));
}

// Looks at the lower-cased path only, so "/live/MASTER.M3U8?id=1" counts as a manifest and
// "/play?file=a.m3u8" does not.
bool isManifestPath(const QString& url) {
    const QString path = QUrl(url).path().toLower();
    return path.endsWith(QLatin1String(".m3u8")) || path.endsWith(QLatin1String(".mpd")) ||
           path.endsWith(QLatin1String(".f4m"));
}

// The browser's cookie list, when it kept one, is what the run signs in with.
RetryDownloadPlan withDirectBrowserContext(const std::optional<RetryDownloadPlan>& plan,
                                           const BrowserDirectRequestContext& context) {
    // A missing plan becomes a default one, so the cookies have somewhere to go. The other two
    // cookie sources are cleared so that the run has a single sign-in; without a kept list the
    // plan's own sources stay.
    RetryDownloadPlan effective = plan.value_or(RetryDownloadPlan{});
    if (context.netscapeCookies) {
        effective.cookiesNetscapeContent = context.netscapeCookies;
        effective.cookiesFile.reset();
        effective.cookiesFromBrowser.reset();
    }
    return effective;
}

// The attempt shown is the one about to start: a retryCount of 1 logs "in 2s (attempt 2/3)". The
// jitter is not part of the logged delay, and a start that uses no attempt is worded as a queued
// one.
QString backoffLine(qint64 id, int retryCount, qint64 delaySeconds, bool consume, bool manual) {
    const QString attempt = QStringLiteral("(attempt %1/%2)").arg(retryCount + 1).arg(kRetryBudget);
    if (consume && manual) {
        return QStringLiteral("⏳ Retrying download %1 now after user action ").arg(id) + attempt;
    }
    if (consume) {
        return QStringLiteral("⏳ Retrying download %1 in %2s ").arg(id).arg(delaySeconds) + attempt;
    }
    return QStringLiteral("Starting queued download %1").arg(id);
}

AppException refusal(const QString& message) {
    return AppException::download(message);
}

} // namespace

// Without a log of its own the object writes to the application's logger, where every level but
// error goes out as info.
void DownloadControlOperations::log(LogLevel level, const QString& line) const {
    if (m_deps.log)
        m_deps.log(level, line);
    else if (level == LogLevel::error)
        appLogger().error(line);
    else
        appLogger().info(line);
}

void DownloadControlOperations::info(const QString& line) const {
    log(LogLevel::info, line);
}

// The work runs inside the repository's work admission. Refusals are thrown further down, and
// runCatching turns them into the failed result that the caller sees.
QCoro::Task<Result<Unit>> DownloadControlOperations::retryDownload(qint64 id, bool applyRetryBackoff,
                                                                   bool consumeRetryAttempt,
                                                                   std::optional<RetryDownloadPlan> plan,
                                                                   RetryOptions options) {
    auto self = shared_from_this();
    std::function<QCoro::Task<Result<Unit>>()> action = [self, id, applyRetryBackoff, consumeRetryAttempt,
                                                         plan, options]() {
        // Neither lambda is a coroutine itself: each only returns a task, and retryAdmitted takes
        // its arguments by value, so its frame does not depend on the captures staying alive.
        std::function<QCoro::Task<>()> work = [self, id, applyRetryBackoff, consumeRetryAttempt, plan,
                                               options]() {
            return self->retryAdmitted(id, applyRetryBackoff, consumeRetryAttempt, plan, options);
        };
        return runCatching<void>(std::move(work));
    };
    auto run = m_deps.repository->runWithWorkAdmission(std::move(action));
    co_return co_await std::move(run);
}

// Throws when the retry is refused, and returns quietly when it has become pointless, which the
// caller sees as success. The refusals come before the move to downloading, so a refused row is
// not left looking active. Once the row has moved, the attempt is counted and the engine is
// started.
QCoro::Task<> DownloadControlOperations::retryAdmitted(qint64 id, bool applyRetryBackoff,
                                                       bool consumeRetryAttempt,
                                                       std::optional<RetryDownloadPlan> plan,
                                                       RetryOptions options) {
    // Keeps this object alive across the awaits below, whatever the caller does with its own
    // reference.
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const bool manual = options.manualRetry;
    const bool restart = options.restartFromBeginning;
    const auto read = co_await m_deps.repository->getDownloadById(id);
    const DownloadEntity row = read.dataOrThrow();
    // This snapshot is also the status that the move to downloading expects to find further down.
    const DownloadStatus status = row.status;
    // A late automatic retry must not bring back a row that the user cancelled; only a retry by
    // hand may.
    if (status == DownloadStatus::cancelled && !manual) {
        info(QStringLiteral("Automatic retry skipped for cancelled download %1.").arg(id));
        co_return;
    }
    // A finished download runs again only as a restart from the beginning.
    if (status == DownloadStatus::completed && !restart)
        throw refusal(QStringLiteral("This download is already complete."));
    co_await m_deps.repository->guardVaultDispatch(row);

    const QString& method = row.downloadMethod;
    const bool ytdlp = method == DownloadMethod::ytdlp;
    // A new run must not begin while the cancelled one is still winding down, or two attempts
    // would work on the same row.
    if (isYtdlpMethod(method)) {
        if (!m_deps.ytdlpRetry->prepareRetryAfterCancellation(id))
            throw refusal(
                QStringLiteral("The previous download attempt is still stopping. Try again shortly."));
    } else if (method == DownloadMethod::galleryDl &&
               !m_deps.gallery->hasReadablePlan(row)) {
        // Without readable saved data the gallery engine cannot repeat the download. The reason is
        // stored on the row as well as thrown, so it is still there after the call.
        const QString message = galleryFailureMessage(
            row.errorMessage,
            QStringLiteral("This older gallery download has no saved retry data. Start it again "
                           "from the source."));
        co_await data.updateDownloadStatus(id, DownloadStatus::failed, message);
        throw refusal(message);
    }

    // The row's own folder comes first. If it has none, the durable folder for this id is used,
    // but only when it holds a finished media checkpoint; otherwise the workspace stays empty.
    std::optional<QString> workspace = row.tempDirPath;
    if (!restart && ytdlp && !workspace) {
        const QString durable = m_deps.ytdlp->durableWorkspaceFor(id);
        const bool held = co_await m_deps.ytdlpRetry->hasMediaOutputCheckpoint(durable);
        if (held)
            workspace = durable;
    }
    // True when the media is already there and only the remaining work is to be done. Such a
    // resume skips the live recording check, the browser context, the disk space check and the
    // back-off.
    bool checkpointResume = false;
    if (!restart && ytdlp && workspace)
        checkpointResume = co_await m_deps.ytdlpRetry->hasMediaOutputCheckpoint(*workspace);

    // The queue starts this method on the native route, but a retry arrives here, where sending
    // the request again is refused.
    if (isOneShotPostMethod(method))
        throw refusal(QStringLiteral("A one-shot browser POST cannot be retried."));
    // A restart is an explicit wish to begin again, so only a plain resume is stopped from losing
    // a recording.
    if (!checkpointResume && !restart)
        co_await refuseResumeThatDiscardsLiveRecording(row);
    // Leftover HLS pieces that no run can continue are removed, and the workspace is dropped with
    // them so that the run begins in a fresh one.
    if (!checkpointResume && isYtdlpMethod(method) && workspace &&
        PlatformDetector::detectPlatform(row.url) != VideoPlatform::youtube) {
        const bool orphaned = co_await m_deps.ytdlp->hasOrphanedHlsPartial(*workspace);
        if (orphaned) {
            co_await resetOrphanedHlsForRestart(id, *workspace);
            workspace.reset();
        }
    }
    // A finished checkpoint is discarded first, or the new run could take the old media for its
    // own. Only the local workspace is dropped here; the stored path is cleared just before the
    // move, so a refusal in between leaves it on the row.
    if (restart) {
        if (ytdlp) {
            const QString retained = row.tempDirPath.value_or(m_deps.ytdlp->durableWorkspaceFor(id));
            const bool hasCheckpoint = co_await m_deps.ytdlpRetry->hasMediaOutputCheckpoint(retained);
            if (hasCheckpoint)
                co_await m_deps.ytdlpRetry->discardFinishedCheckpoint(id, retained);
        }
        workspace.reset();
    }

    const bool daemonOwned = co_await isDaemonOwned(id);
    if (daemonOwned && looksLikeVaultInboxPath(row.savePath))
        throw refusal(QStringLiteral("Vault downloads cannot be retried by the daemon."));
    // Refused before the row moves or an attempt is counted, so a row whose
    // daemon is switched off is never left downloading with nothing running it.
    if (daemonOwned && !m_deps.daemon)
        throw daemonUnavailableError();

    int retryCount = row.retryCount;
    if (consumeRetryAttempt) {
        // A user may go on after the budget is spent: a count of 3 is reset to 0, in the store and
        // in the local copy, so the check below passes and the count becomes 1 after the move.
        if (retryCount >= kRetryBudget && manual) {
            co_await data.resetRetryCount(id);
            info(QStringLiteral("🔄 Manual retry reset retry budget for download %1 (was %2/%3)")
                     .arg(id)
                     .arg(retryCount)
                     .arg(kRetryBudget));
            retryCount = 0;
        }
        // Only an automatic retry can still be over the budget here. The row is marked failed, so
        // its state explains why nothing more happens.
        if (retryCount >= kRetryBudget) {
            const QString message = retryBudgetExhaustedMessage(row.errorMessage);
            warn(QStringLiteral("Download %1 exceeded max retries (%2)").arg(id).arg(kRetryBudget));
            co_await data.updateDownloadStatus(id, DownloadStatus::failed, message);
            throw refusal(message);
        }
    }

    // A checkpoint resume keeps the plan as given, since the media no longer has to be fetched
    // with the browser's context.
    std::optional<RetryDownloadPlan> effectivePlan = plan;
    if (!checkpointResume)
        effectivePlan = co_await applyBrowserContext(row, plan, options.browserRecipeFallback);
    if (!checkpointResume)
        co_await guardYtdlpFullRestartDiskSpace(row, workspace);

    // The delay doubles with each counted retry: 0 gives 1 second, 1 gives 2 and 2 gives 4. The
    // clamp keeps the shift valid for a negative or very large count.
    const qint64 delaySeconds = qint64(1) << std::clamp(retryCount, 0, 30);
    const int jitterMs = m_deps.random->below(1000);
    info(backoffLine(id, retryCount, delaySeconds, consumeRetryAttempt, manual));
    // The values above are worked out and logged in any case, but the wait takes place only for an
    // automatic retry whose caller has not waited already.
    if (applyRetryBackoff && !manual && !checkpointResume) {
        co_await m_deps.timers->delay(std::chrono::seconds(delaySeconds) +
                                      std::chrono::milliseconds(jitterMs));
    }

    // The user may have paused or cancelled during the steps above. The in-flight set is asked
    // too, because a pause in progress need not show in the stored status yet; a row that can no
    // longer be read also ends the retry.
    if (method == DownloadMethod::galleryDl) {
        const auto current = co_await m_deps.repository->getDownloadById(id);
        const bool stopped = m_deps.repository->inFlight().pausingGalleryDownloads.contains(id) ||
                             current.isFailure() || current.dataOrThrow().status == DownloadStatus::cancelled;
        if (stopped) {
            info(QStringLiteral("[gallery-dl] Retry for download %1 stopped after cancellation.").arg(id));
            co_return;
        }
    }
    if (restart)
        co_await data.updateTempDirPath(id, std::nullopt);
    // The row moves only if it still has the status read at the start. If a cancel or another
    // start came in between, that change wins and this retry ends without starting an engine.
    const QList<DownloadStatus> expected{status};
    const bool moved = co_await data.transitionDownloadStatusIfCurrent(
        expected, id, DownloadStatus::downloading, std::nullopt, restart);
    if (!moved) {
        info(QStringLiteral("Retry skipped because download %1 changed state during preparation.").arg(id));
        co_return;
    }
    // Counted after the move, so a refused or overtaken retry uses up no attempt.
    if (consumeRetryAttempt)
        co_await data.incrementRetryCount(id);
    co_await routeRetry(row, workspace, effectivePlan, manual, daemonOwned);
}

// Expects a row already moved to downloading and picks its engine: the daemon if it owns the row,
// then gallery-dl, then the native engine for methods other than yt-dlp, and last yt-dlp.
QCoro::Task<> DownloadControlOperations::routeRetry(DownloadEntity row, std::optional<QString> workspace,
                                                    std::optional<RetryDownloadPlan> plan, bool manual,
                                                    bool daemonOwned) {
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const qint64 id = row.id;
    if (daemonOwned) {
        co_await m_deps.daemon->retry(id);
        // A cancel can arrive while the daemon call is awaited, so the row is read again. A
        // cancelled row has its daemon job cancelled too, instead of being overwritten with
        // queued. If the read fails, the row is still marked queued.
        const auto after = co_await m_deps.repository->getDownloadById(id);
        if (after.isSuccess() && after.dataOrThrow().status == DownloadStatus::cancelled) {
            co_await m_deps.daemon->cancel(id);
            info(QStringLiteral("[QZD] Cancel won while retry %1 was starting.").arg(id));
        } else {
            co_await data.updateDownloadStatus(id, DownloadStatus::queued);
            info(QStringLiteral("[QZD] Download %1 queued for daemon retry").arg(id));
        }
        co_return;
    }
    if (row.downloadMethod == DownloadMethod::galleryDl) {
        std::optional<QString> cookiesFile;
        std::optional<QString> cookiesFromBrowser;
        std::optional<QString> proxyUrl;
        std::shared_ptr<const void> cookiesFileLease;
        // The gallery engine takes single values instead of a plan; without a plan they all stay
        // empty.
        if (plan) {
            cookiesFile = plan->cookiesFile;
            cookiesFromBrowser = plan->cookiesFromBrowser;
            proxyUrl = plan->downloadOptions.proxyUrl;
            cookiesFileLease = plan->cookiesFileLease;
        }
        co_await m_deps.gallery->start(row, cookiesFile, cookiesFromBrowser, proxyUrl, std::move(cookiesFileLease));
        co_return;
    }
    if (!isYtdlpMethod(row.downloadMethod)) {
        co_await m_deps.native->startDownload(id);
        co_return;
    }
    // A missing plan does not stop the retry, but the run may then choose another container than
    // the first attempt did.
    if (!plan)
        warn(
            QStringLiteral(
                "⚠️ Retry %1 without RetryDownloadPlan — container fidelity cannot be guaranteed (will "
                "fall back to yt-dlp defaults).")
                .arg(id));
    YtDlpRetryRunArgs args;
    args.existingWorkspace = workspace;
    args.filename = row.filename;
    args.downloadId = id;
    args.plan = plan;
    args.saveFolder = row.savePath;
    args.sectionEndMs = row.sectionEndMs;
    args.sectionStartMs = row.sectionStartMs;
    // The override counts only when it has text; an empty one falls back to the row's own address.
    args.url = plan && plan->sourceUrlOverride && !plan->sourceUrlOverride->isEmpty()
                   ? *plan->sourceUrlOverride
                   : row.url;
    args.newHttpRecoveryCycle = manual;
    // Not awaited: this returns once the run has been handed over, so the caller's success means
    // started and not finished.
    m_deps.ytdlpRetry->startRetryRun(std::move(args), looksLikeVaultInboxPath(row.savePath));
}

// Rebuilds the plan from the recipe saved with the browser's request. The journal entry is decoded
// into an envelope, the credentials are read for its intent, and both are merged with the given
// plan. A missing entry and an unreadable recipe each refuse the retry.
QCoro::Task<std::optional<RetryDownloadPlan>>
DownloadControlOperations::restoreBrowserRecipe(DownloadEntity row, std::optional<RetryDownloadPlan> plan,
                                                bool browserRecipeFallback) {
    auto self = shared_from_this();
    const auto entry = co_await m_deps.repository->localDataSource().getBrowserIntentJournalByDownloadId(row.id);
    if (!entry)
        throw refusal(QStringLiteral("The saved browser download recipe is missing."));
    const Result<browser::BrowserDownloadEnvelope> envelope = runCatchingSync([&entry] {
        return browser::BrowserDownloadEnvelope::fromBytes(entry->text(QStringLiteral("envelope_json")).toUtf8(),
                                                           int(entry->integer(QStringLiteral("handoff_version"))));
    });
    // Starts out with the decoding error, if there is one, so a bad envelope and a failed restore
    // leave through the same check below.
    Result<BrowserRecipeRestore> restored = Result<BrowserRecipeRestore>::failure(envelope.exceptionOrNull());
    if (envelope.isSuccess()) {
        const browser::BrowserDownloadEnvelope& recipe = envelope.dataOrThrow();
        auto reading = m_deps.repository->readBrowserCredentials(recipe.intentId);
        const std::optional<browser::BrowserSessionCredentials> credentials = co_await std::move(reading);
        restored = runCatchingSync([&] {
            std::optional<browser::BrowserSessionCredentials> scoped = credentials;
            // The cookies are narrowed to the recipe's source address before they reach the plan.
            // Missing credentials are no error here; the restore receives none.
            if (scoped)
                scoped = browser::BrowserCredentialSanitizers::scopeCookieHeaderForYtDlp(
                    *scoped, QUrl(recipe.recipe.sourceUrl));
            return restoreBrowserRecipePlan(recipe, scoped, plan, browserRecipeFallback);
        });
    }
    if (restored.isFailure()) {
        // The cause goes to the log only, where the line for a vault row is reduced to a code. The
        // user gets a general message.
        log(LogLevel::error, browserRecipeFailureLine(row, restored.exceptionOrNull()));
        throw refusal(QStringLiteral("The saved browser download recipe is invalid."));
    }
    const BrowserRecipeRestore& restore = restored.dataOrThrow();
    // Stamps the captured headers for the media address, so that the coming run can find them. A
    // restore with a sniffContext must also carry a mediaUrl, which is read here without a test.
    if (restore.sniffContext && m_deps.refererHolder) {
        const SniffContext& context = *restore.sniffContext;
        m_deps.refererHolder->stamp(*restore.mediaUrl, context.referer, context.title, std::nullopt, context.headers,
                                    context.requestHeadersByOrigin);
    }
    co_return restore.plan;
}

QCoro::Task<std::optional<RetryDownloadPlan>>
DownloadControlOperations::applyBrowserContext(DownloadEntity row, std::optional<RetryDownloadPlan> plan,
                                               bool browserRecipeFallback) {
    auto self = shared_from_this();
    // A row that came from a browser intent depends on its saved recipe, so it takes that path
    // alone and fails if the recipe cannot be restored.
    if (browser::BrowserSessionCookieVault::isBrowserIntentId(row.browserIntentId)) {
        auto restoring = restoreBrowserRecipe(row, plan, browserRecipeFallback);
        co_return co_await std::move(restoring);
    }
    // Other methods, yt-dlp subtitles among them, keep their plan unchanged.
    if (row.downloadMethod != DownloadMethod::ytdlp)
        co_return plan;
    auto reading = m_deps.repository->takeBrowserRequestContext(row.id, row.url, false);
    const std::optional<BrowserDirectRequestContext> context = co_await std::move(reading);
    bool stamped = false;
    if (context) {
        if (m_deps.refererHolder && (!context->headers.isEmpty() || !context->headerScopes.isEmpty())) {
            const QString referer = context->headers.value(QStringLiteral("referer"));
            const QString source = row.sourceUrl.trimmed();
            // Headers already scoped by origin are used as they are. Otherwise, if the context
            // asks for scoping, all its headers are bound to the origin of the row's address; with
            // neither, no origin map is passed.
            std::optional<QMap<QString, HeaderMap>> byOrigin;
            if (!context->headerScopes.isEmpty())
                byOrigin = context->headerScopes;
            else if (context->originScopedHeaders)
                byOrigin = QMap<QString, HeaderMap>{{webOrigin(QUrl(row.url)), context->headers}};
            // The referer is the captured one, else the row's source page, else the row's own
            // address. The answer shows whether the stamp took hold, which decides if the fallback
            // below is needed.
            stamped = m_deps.refererHolder
                          ->stamp(row.url, !referer.isEmpty() ? referer : !source.isEmpty() ? source : row.url,
                                  row.title, std::nullopt, context->headers, byOrigin)
                          .has_value();
        }
        plan = withDirectBrowserContext(plan, *context);
    }
    if (stamped || !m_deps.refererHolder)
        co_return plan;
    // Without a kept direct request context, the row's own source page is
    // the referer a server may expect.
    const QString source = row.sourceUrl.trimmed();
    // The source page serves as referer only when it is not on a recognised platform and differs
    // from the download's own address.
    if (!source.isEmpty() && PlatformDetector::detectPlatform(source) == VideoPlatform::unknown &&
        source != row.url)
        m_deps.refererHolder->stamp(row.url, source, row.title, row.thumbnail, std::nullopt, std::nullopt,
                                    isManifestPath(row.url));
    co_return plan;
}

// Throws only if the row can be stopped and saved, has a workspace, and that workspace still holds
// something savable; in other cases the retry goes on.
QCoro::Task<> DownloadControlOperations::refuseResumeThatDiscardsLiveRecording(DownloadEntity row) {
    auto self = shared_from_this();
    if (!row.canStopAndSaveLiveRecording() || !row.tempDirPath)
        co_return;
    const bool savable = co_await m_deps.ytdlp->hasSavableLiveRecording(*row.tempDirPath);
    if (savable)
        throw refusal(
            QStringLiteral("This live recording can no longer be continued. Use Stop and save to keep what "
                           "was recorded, then start a new recording."));
}

QCoro::Task<> DownloadControlOperations::resetOrphanedHlsForRestart(qint64 id, QString workspace) {
    auto self = shared_from_this();
    // The files go first. If they cannot be removed, the row keeps its path and progress, so a
    // later try can still find them.
    const bool discarded = co_await m_deps.ytdlp->discardTempDownload(id, workspace);
    if (!discarded)
        throw refusal(
            QStringLiteral("The previous live HLS partial could not be cleared safely. Try again or remove "
                           "this download before starting a new one."));
    auto& data = m_deps.repository->localDataSource();
    co_await data.updateTempDirPath(id, std::nullopt);
    co_await data.resetTransferProgress(id);
}

// Checks the space for a yt-dlp run that has to fetch everything again, and marks the row failed
// if it does not fit.
QCoro::Task<> DownloadControlOperations::guardYtdlpFullRestartDiskSpace(DownloadEntity row,
                                                                        std::optional<QString> workspace) {
    auto self = shared_from_this();
    if (row.downloadMethod != DownloadMethod::ytdlp)
        co_return;
    qint64 reusable = 0;
    if (workspace)
        reusable = co_await m_deps.ytdlpRetry->reusableBytes(*workspace);
    // The larger figure covers a row whose total is unknown: a total of 0 with 500 bytes
    // downloaded needs 500. A single reusable byte, or no known size at all, skips the check.
    const qint64 needed = std::max(row.totalBytes, row.downloadedBytes);
    if (reusable >= 1 || needed <= 0)
        co_return;
    auto outputQuestion = m_deps.hasEnoughSpace(row.savePath, needed);
    // The temporary folder is asked for twice the size: a download of 2 GB needs 2 GB in the save
    // folder and 4 GB here.
    auto tempQuestion = m_deps.hasEnoughSpace(m_deps.temporaryFolder, needed * 2);
    const std::optional<bool> outputFits = co_await std::move(outputQuestion);
    const std::optional<bool> tempFits = co_await std::move(tempQuestion);
    // An empty answer means the space could not be determined. It compares unequal to false, so
    // only a definite no from one of the two folders refuses the retry.
    if (outputFits != false && tempFits != false)
        co_return;
    warn(QStringLiteral(
             "Retry preflight rejected download %1: no reusable temp media, outputRequired=%2 bytes, "
             "tempRequired=%3 bytes")
             .arg(row.id)
             .arg(needed)
             .arg(needed * 2));
    const QString message = QStringLiteral("Not enough disk space to retry this download");
    co_await m_deps.repository->localDataSource().updateDownloadStatus(row.id, DownloadStatus::failed,
                                                                       message);
    // The code lets a caller recognise this failure without comparing the message text.
    Json data = Json::object();
    data["code"] = "insufficient_disk_space";
    throw AppException::download(message, std::nullopt, std::move(data));
}

} // namespace korvel
