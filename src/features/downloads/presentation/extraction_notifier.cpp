/*
 * Carries one extraction request at a time from resolving, through extracting, to the handoff in
 * which its download row is awaited. Every change goes through publish, which also runs the
 * handoff timer, and goIdle ends a request by publishing an empty state. tryBeginRequest reserves
 * the slot while a URL is still being resolved, and startExtraction takes over that slot or an
 * idle one. The result then waits in the state until it is consumed and a decision is reported.
 * m_generation ties suspended work to its request, so whatever replaces or abandons a running
 * extraction has to raise it.
 */
#include "features/downloads/presentation/extraction_notifier.h"

#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "features/downloads/presentation/downloads_state.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/url/url_normalizer.h"
#include "features/download_model/domain/services/download_referer_holder.h"


namespace korvel {

namespace {

// Returns the trimmed text, or nothing if only white space is left: "  a " gives "a" and "   "
// gives no value.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

// With baseline {1, 2}, a new row 3 for the requested URL ends the handoff, while row 2 with the
// same URL doesn't, as it was there before the request. An expected id of 2 would match row 2
// regardless of baseline and URL.
bool ExtractionState::hasMaterializedDownload(const DownloadRecords& downloads) const {
    if (!isAwaitingHandoff || !requestUrl)
        return false;
    return std::any_of(downloads.cbegin(), downloads.cend(), [this](const DownloadEntity& row) {
        if (expectedDownloadId && row.id == *expectedDownloadId)
            return true;
        return !baselineDownloadIds.contains(row.id) &&
               (UrlNormalizer::same(row.url, requestUrl) || UrlNormalizer::same(row.sourceUrl, requestUrl));
    });
}

// The referers and the log may be empty and are tested before use; the timers and the clock are
// used untested and must be given.
ExtractionNotifier::ExtractionNotifier(Extract extract, std::shared_ptr<DownloadRefererHolder> referers,
                                       std::shared_ptr<TimerSource> timers, std::shared_ptr<const Clock> clock,
                                       RuntimeLog log, QObject* parent)
    : StateNotifier<ExtractionState>(ExtractionState{}, parent)
    , m_extract(std::move(extract))
    , m_referers(std::move(referers))
    , m_timers(std::move(timers))
    , m_clock(std::move(clock))
    , m_log(std::move(log)) {}

// The timer starts only on the step into a handoff. Later publishes within it, such as a consumed
// result or new metadata, don't extend the wait: if extraction ends at second 0 and the decision
// comes at second 40, the limit still falls at second 60.
void ExtractionNotifier::publish(ExtractionState next) {
    // A handoff that never sees its row gives up, so one lost row cannot keep
    // every later request out.
    if (next.isAwaitingHandoff && !state().isAwaitingHandoff) {
        // Kept by value so that a timer started for one request can't end the handoff of a later
        // one.
        const quint64 generation = m_generation;
        m_handoffTimer = m_timers->singleShot(handoffLimit, [this, generation] {
            if (m_generation == generation && state().isAwaitingHandoff) {
                if (m_log)
                    m_log(LogLevel::warning, QStringLiteral("[Extraction] Handoff gave up waiting for its download"));
                goIdle();
            }
        });
    } else if (!next.isAwaitingHandoff) {
        m_handoffTimer.reset();
    }
    setState(std::move(next));
}

// Clears the request, its result and its error, and drops the handoff timer through publish. It
// leaves m_generation alone, so code that abandons a running extraction raises the number first.
void ExtractionNotifier::goIdle() {
    publish(ExtractionState{});
}

// Claims the slot before the URL is resolved and returns false, changing nothing, if another
// request holds it. After a true answer, generation() gives the number that isRequestActive and
// finishRequest can check later.
bool ExtractionNotifier::tryBeginRequest(const QString& url, const std::optional<QString>& provisionalThumbnail,
                                         const std::optional<QString>& provisionalTitle, bool background,
                                         const QSet<qint64>& baselineDownloadIds, ExtractionOwner owner,
                                         const std::optional<QString>& provisionalUploader) {
    if (state().isBusy())
        return false;
    ++m_generation;
    ExtractionState next;
    next.isResolvingRequest = true;
    next.requestUrl = url;
    next.startedAt = m_clock->now();
    next.owner = owner;
    next.background = background;
    next.provisionalTitle = provisionalTitle;
    next.provisionalThumbnail = provisionalThumbnail;
    next.provisionalUploader = provisionalUploader;
    next.baselineDownloadIds = baselineDownloadIds;
    publish(std::move(next));
    return true;
}

QCoro::Task<bool> ExtractionNotifier::startExtraction(ExtractionRequest request, ExtractionOwner owner) {
    const Lifetime life(this);
    const ExtractionState old = state();
    const bool same = UrlNormalizer::same(old.requestUrl, request.url);
    // A busy slot is accepted only from the same request moving on from resolving. While A is
    // being resolved, starting A passes and starting B is refused; once A is extracting, a second
    // start of A is refused too.
    if (old.isBusy() && !(old.isResolvingRequest && same)) {
        if (m_log)
            m_log(LogLevel::warning, QStringLiteral("Extraction already in progress, ignoring new request"));
        co_return false;
    }
    // The number handed out by tryBeginRequest stops matching here, so a late finishRequest that
    // carries it can't end the extraction.
    const quint64 generation = ++m_generation;
    ExtractionState next;
    next.isExtracting = true;
    next.requestUrl = request.url;
    next.cookieFilePath = request.cookiesFile;
    next.startedAt = m_clock->now();
    next.owner = owner;
    // The baseline must survive the step from resolving to extracting, or rows that existed before
    // the request could pass for its download. For another URL these fields start empty.
    if (same) {
        next.background = old.background;
        next.provisionalTitle = old.provisionalTitle;
        next.provisionalThumbnail = old.provisionalThumbnail;
        next.provisionalUploader = old.provisionalUploader;
        next.baselineDownloadIds = old.baselineDownloadIds;
    }
    next.proxyRoute = ProxyRouteSnapshot{request.proxyUrl};
    publish(std::move(next));
    if (m_log)
        m_log(LogLevel::info, QStringLiteral("🚀 [Extraction] Starting background extraction: ") + request.url);

    // Copied because the request is moved away in the next statement, while the URL is needed
    // after the suspension.
    const QString url = request.url;
    const Caught<Result<VideoInfo>> called = co_await caught(m_extract(std::move(request)));
    // The lifetime is tested first, as m_generation can't be read once the notifier is gone. A
    // changed number means that the state now belongs to another request, or to none, so the
    // result is dropped unpublished.
    if (!life || m_generation != generation)
        co_return false;
    // A thrown exception and a returned failure are folded into one result; the flag only picks
    // the log wording.
    const bool thrown = called.isFailure();
    const Result<VideoInfo> result = thrown ? Result<VideoInfo>::failure(called.exceptionOrNull()) : called.dataOrThrow();
    if (result.isFailure()) {
        releaseBrowserStreamContext(url);
        const QString message = userTextOf(result.exceptionOrNull()).text;
        if (m_log)
            m_log(LogLevel::error, (thrown ? QStringLiteral("❌ [Extraction] Unexpected error: ")
                                           : QStringLiteral("❌ [Extraction] Failed: ")) +
                                       message);
        failWith(message);
        co_return false;
    }
    VideoInfo info = result.dataOrThrow();
    if (m_referers) {
        if (nonBlank(m_referers->lookupTitle(url)))
            info.title = m_referers->resolveExtractedTitle(url, info.title);
        const std::optional<QString> pageThumbnail = m_referers->lookupThumbnail(url);
        // The page's thumbnail only fills a gap and doesn't replace one that the extraction
        // supplied.
        if (pageThumbnail && !pageThumbnail->isEmpty() && (!info.thumbnail || info.thumbnail->isEmpty()))
            info.thumbnail = pageThumbnail;
    }
    if (m_log)
        m_log(LogLevel::info, QStringLiteral("✅ [Extraction] Completed: ") + info.title);
    // Built from the current state, not from the one published before the suspension, so that
    // changes made meanwhile aren't lost.
    ExtractionState done = state();
    done.isExtracting = false;
    done.isAwaitingHandoff = true;
    done.provisionalTitle = info.title;
    done.provisionalThumbnail = info.thumbnail;
    done.provisionalUploader = info.uploader ? info.uploader
                                             : (info.author ? std::optional<QString>(info.author->username) : std::nullopt);
    // Moved last, because the provisional fields above are read from info.
    done.pendingVideoInfo = std::move(info);
    done.error.reset();
    publish(std::move(done));
    co_return true;
}

// A browser request stops being busy at once and keeps its error on show. Any other owner enters
// the handoff with the error set, under the same time limit.
void ExtractionNotifier::failWith(const QString& message) {
    ExtractionState failed = state();
    failed.isExtracting = false;
    failed.error = message;
    // The home screen records the failure as a row and then ends the handoff.
    failed.isAwaitingHandoff = failed.owner != ExtractionOwner::browser;
    publish(std::move(failed));
}

// Removes the held entry only for a browser-owned HLS manifest. Without an argument it uses the
// state's URL, and it always reads the owner there, so it has to run before goIdle clears both.
void ExtractionNotifier::releaseBrowserStreamContext(const std::optional<QString>& url) {
    const std::optional<QString> target = url ? url : state().requestUrl;
    if (m_referers && state().owner == ExtractionOwner::browser && target && m_referers->isHlsManifest(*target))
        m_referers->remove(*target);
}

// True only during resolving; once the extraction starts, the same URL gives false. Leaving out
// the generation skips that check.
bool ExtractionNotifier::isRequestActive(const QString& url, std::optional<quint64> generation) const {
    if (generation && *generation != m_generation)
        return false;
    return state().isResolvingRequest && UrlNormalizer::same(state().requestUrl, url);
}

void ExtractionNotifier::finishRequest(const QString& url, std::optional<quint64> generation) {
    if (isRequestActive(url, generation))
        goIdle();
}

// Blank values never erase a field. With onlyIfMissing, a present title "A" stays when "B"
// arrives; without it, "B" wins.
void ExtractionNotifier::updateProvisionalMetadata(const std::optional<QString>& thumbnail,
                                                   const std::optional<QString>& title,
                                                   const std::optional<QString>& uploader, const QString& url,
                                                   bool onlyIfMissing) {
    if (!state().isBusy() || !UrlNormalizer::same(state().requestUrl, url))
        return;
    ExtractionState next = state();
    const auto apply = [onlyIfMissing](std::optional<QString>& field, const std::optional<QString>& value) {
        const std::optional<QString> text = nonBlank(value);
        if (text && !(onlyIfMissing && field))
            field = text;
    };
    apply(next.provisionalTitle, title);
    apply(next.provisionalThumbnail, thumbnail);
    apply(next.provisionalUploader, uploader);
    publish(std::move(next));
}

// Gives way only if a background extraction is running for a different URL, and returns that URL
// to the caller.
std::optional<QString> ExtractionNotifier::yieldBackgroundExtraction(const QString& manualUrl) {
    if (!state().background || !state().isExtracting || !state().requestUrl)
        return std::nullopt;
    if (UrlNormalizer::same(state().requestUrl, manualUrl))
        return std::nullopt;
    if (m_log)
        m_log(LogLevel::info, QStringLiteral("[Extraction] Background request yields to a manual one"));
    const std::optional<QString> yielded = state().requestUrl;
    // Raised so that the extraction, which isn't stopped here, finds its result outdated when it
    // returns.
    ++m_generation;
    goIdle();
    return yielded;
}

void ExtractionNotifier::completeDecision(bool started, const DownloadRecords& downloads) {
    if (!started) {
        releaseBrowserStreamContext();
        goIdle();
        return;
    }
    awaitHandoff(std::nullopt, downloads);
}

// An id from an earlier call is kept when none is passed. The list is checked right after
// publishing, since the row may already be there, and not before, since a match needs the handoff
// flag.
void ExtractionNotifier::awaitHandoff(std::optional<qint64> expectedDownloadId, const DownloadRecords& downloads) {
    ExtractionState next = state();
    next.isResolvingRequest = false;
    next.isExtracting = false;
    next.isAwaitingHandoff = true;
    if (expectedDownloadId)
        next.expectedDownloadId = expectedDownloadId;
    next.pendingVideoInfo.reset();
    next.error.reset();
    publish(std::move(next));
    completeHandoffIfMaterialized(downloads);
}

void ExtractionNotifier::completeRecordedFailure(std::optional<qint64> downloadId,
                                                 const DownloadRecords& downloads) {
    // Without a recorded row there is nothing to wait for.
    if (!downloadId) {
        goIdle();
        return;
    }
    awaitHandoff(downloadId, downloads);
}

void ExtractionNotifier::completeHandoffIfMaterialized(const DownloadRecords& downloads) {
    if (state().hasMaterializedDownload(downloads))
        goIdle();
}

void ExtractionNotifier::cancelExtraction() {
    if (!state().isBusy())
        return;
    if (m_log)
        m_log(LogLevel::info, QStringLiteral("🛑 [Extraction] Cancelled by user"));
    ++m_generation;
    releaseBrowserStreamContext();
    goIdle();
}

void ExtractionNotifier::clearError() {
    // During a handoff only the error goes, so the wait for the row and its timer carry on.
    if (state().isAwaitingHandoff) {
        ExtractionState next = state();
        next.error.reset();
        publish(std::move(next));
        return;
    }
    goIdle();
}

// Hands the result out once; a second call returns nothing. The handoff itself stays open.
std::optional<VideoInfo> ExtractionNotifier::consumePendingResult() {
    if (!state().pendingVideoInfo)
        return std::nullopt;
    ExtractionState next = state();
    std::optional<VideoInfo> result = std::move(next.pendingVideoInfo);
    // Moving from an optional leaves it engaged, so without this reset the state would still claim
    // to hold a result.
    next.pendingVideoInfo.reset();
    next.error.reset();
    publish(std::move(next));
    return result;
}

void ExtractionNotifier::clearPendingResult() {
    goIdle();
}

} // namespace korvel
