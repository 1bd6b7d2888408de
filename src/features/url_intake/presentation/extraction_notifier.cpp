/*
 * Keeps one extraction request at a time and publishes a new state as it advances: begun while its
 * link is resolved, moved on to extracting, then filled with a result or an error. The caller
 * takes the result and closes the request through a complete method, which returns the state to
 * idle. A generation number ties a running extraction to the request that started it, so an answer
 * arriving after a reset is dropped.
 */
#include "features/url_intake/presentation/extraction_notifier.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"
#include "core/utils/url/url_normalizer.h"

#include <QPointer>

namespace korvel {

HomeExtractionTracker::HomeExtractionTracker(Extract extract, QObject* parent)
    : StateNotifier<ExtractionState>(ExtractionState{}, parent)
    , m_extract(std::move(extract)) {}

bool HomeExtractionTracker::tryBeginRequest(const QString& url, std::optional<QString> thumbnail,
                                         std::optional<QString> title, bool background,
                                         std::optional<QString> provisionalUploader, QSet<qint64> baselineIds) {
    if (state().isBusy()) {
        return false;
    }
    ++m_generation;
    ExtractionState next;
    next.phase = ExtractionPhase::resolving;
    next.requestUrl = url;
    next.background = background;
    next.provisionalThumbnail = std::move(thumbnail);
    next.provisionalTitle = std::move(title);
    next.provisionalUploader = std::move(provisionalUploader);
    next.baselineDownloadIds = std::move(baselineIds);
    setState(std::move(next));
    return true;
}

std::optional<QString> HomeExtractionTracker::yieldBackgroundExtraction(const QString& url) {
    const ExtractionState& current = state();
    if (!current.isBusy() || !current.background || UrlNormalizer::same(current.requestUrl, url)) {
        return std::nullopt;
    }
    // Copied before the reset, because `current` refers to the state that the reset replaces.
    const std::optional<QString> dropped = current.requestUrl;
    qInfo().noquote() << "[Extraction] Background request yields to a manual one";
    reset();
    return dropped;
}

// Compares the URL text exactly, unlike the normalised match used for yielding and for metadata,
// so callers must pass the very string they began with.
bool HomeExtractionTracker::isRequestActive(const QString& url) const {
    return state().isResolving() && state().requestUrl == url;
}

void HomeExtractionTracker::finishRequest(const QString& url) {
    if (isRequestActive(url)) {
        reset();
    }
}

bool HomeExtractionTracker::startExtraction(ExtractionRequest request, ProxyRouteSnapshot route) {
    if (!m_extract || !isRequestActive(request.url)) {
        return false;
    }
    ExtractionState next = state();
    next.phase = ExtractionPhase::extracting;
    next.proxyRoute = std::move(route);
    // Published before the run starts: runExtraction drops an answer that finds any phase but
    // extracting, which would hit an extractor that answers at once.
    setState(std::move(next));
    detach(runExtraction(std::move(request), m_generation), this);
    return true;
}

QCoro::Task<> HomeExtractionTracker::runExtraction(ExtractionRequest request, quint64 generation) {
    QPointer<HomeExtractionTracker> self(this);
    auto running = m_extract(request);
    Result<VideoInfo> result = co_await std::move(running);
    // The tracker may be gone after the wait, so self is tested before any member is read. A run
    // begun under generation 4 drops its answer once a reset has made it 5, even if a new request
    // is extracting by then.
    if (!self || generation != m_generation || state().phase != ExtractionPhase::extracting) {
        co_return;
    }
    ExtractionState next = state();
    if (result.isSuccess()) {
        next.pendingInfo = result.dataOrThrow();
    } else {
        next.error = AppExceptionX::readableMessage(result.exceptionOrNull(), {});
    }
    setState(std::move(next));
}

void HomeExtractionTracker::updateProvisionalMetadata(std::optional<QString> thumbnail, std::optional<QString> title,
                                                   std::optional<QString> uploader, const QString& url,
                                                   bool onlyIfMissing) {
    if (!state().isBusy() || !UrlNormalizer::same(state().requestUrl, url)) {
        return;
    }
    ExtractionState next = state();
    const auto fill = [onlyIfMissing](std::optional<QString>& field, std::optional<QString> value) {
        // Blank values are ignored, so they cannot wipe a known title; with onlyIfMissing a field
        // already set also wins over the new value.
        if (value && !value->trimmed().isEmpty() && (!onlyIfMissing || !field)) {
            field = std::move(value);
        }
    };
    fill(next.provisionalThumbnail, std::move(thumbnail));
    fill(next.provisionalTitle, std::move(title));
    fill(next.provisionalUploader, std::move(uploader));
    setState(std::move(next));
}

// The phase stays extracting after the take, so new requests are refused until this one is
// completed or yields.
std::optional<VideoInfo> HomeExtractionTracker::takePendingInfo() {
    if (!state().pendingInfo) {
        return std::nullopt;
    }
    ExtractionState next = state();
    std::optional<VideoInfo> info = std::exchange(next.pendingInfo, std::nullopt);
    setState(std::move(next));
    return info;
}

void HomeExtractionTracker::completeDecision(bool) { reset(); }

void HomeExtractionTracker::completeRecordedFailure() { reset(); }

void HomeExtractionTracker::clearError() {
    if (!state().error) {
        return;
    }
    ExtractionState next = state();
    next.error.reset();
    setState(std::move(next));
}

void HomeExtractionTracker::reset() {
    ++m_generation;
    setState(ExtractionState{});
}

} // namespace korvel
