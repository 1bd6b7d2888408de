#include "features/url_intake/presentation/extraction_notifier.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"
#include "core/utils/url/url_normalizer.h"

#include <QPointer>

namespace korvel {

ExtractionNotifier::ExtractionNotifier(Extract extract, QObject* parent)
    : StateNotifier<ExtractionState>(ExtractionState{}, parent)
    , m_extract(std::move(extract)) {}

bool ExtractionNotifier::tryBeginRequest(const QString& url, std::optional<QString> thumbnail,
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

std::optional<QString> ExtractionNotifier::yieldBackgroundExtraction(const QString& url) {
    const ExtractionState& current = state();
    if (!current.isBusy() || !current.background || UrlNormalizer::same(current.requestUrl, url)) {
        return std::nullopt;
    }
    const std::optional<QString> dropped = current.requestUrl;
    qInfo().noquote() << "[Extraction] Background request yields to a manual one";
    reset();
    return dropped;
}

bool ExtractionNotifier::isRequestActive(const QString& url) const {
    return state().isResolving() && state().requestUrl == url;
}

void ExtractionNotifier::finishRequest(const QString& url) {
    if (isRequestActive(url)) {
        reset();
    }
}

bool ExtractionNotifier::startExtraction(ExtractionRequest request, ProxyRouteSnapshot route) {
    if (!m_extract || !isRequestActive(request.url)) {
        return false;
    }
    ExtractionState next = state();
    next.phase = ExtractionPhase::extracting;
    next.proxyRoute = std::move(route);
    setState(std::move(next));
    detach(runExtraction(std::move(request), m_generation), this);
    return true;
}

QCoro::Task<> ExtractionNotifier::runExtraction(ExtractionRequest request, quint64 generation) {
    QPointer<ExtractionNotifier> self(this);
    auto running = m_extract(request);
    Result<VideoInfo> result = co_await std::move(running);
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

void ExtractionNotifier::updateProvisionalMetadata(std::optional<QString> thumbnail, std::optional<QString> title,
                                                   std::optional<QString> uploader, const QString& url,
                                                   bool onlyIfMissing) {
    if (!state().isBusy() || !UrlNormalizer::same(state().requestUrl, url)) {
        return;
    }
    ExtractionState next = state();
    const auto fill = [onlyIfMissing](std::optional<QString>& field, std::optional<QString> value) {
        if (value && !value->trimmed().isEmpty() && (!onlyIfMissing || !field)) {
            field = std::move(value);
        }
    };
    fill(next.provisionalThumbnail, std::move(thumbnail));
    fill(next.provisionalTitle, std::move(title));
    fill(next.provisionalUploader, std::move(uploader));
    setState(std::move(next));
}

std::optional<VideoInfo> ExtractionNotifier::takePendingInfo() {
    if (!state().pendingInfo) {
        return std::nullopt;
    }
    ExtractionState next = state();
    std::optional<VideoInfo> info = std::exchange(next.pendingInfo, std::nullopt);
    setState(std::move(next));
    return info;
}

void ExtractionNotifier::completeDecision(bool) { reset(); }

void ExtractionNotifier::completeRecordedFailure() { reset(); }

void ExtractionNotifier::clearError() {
    if (!state().error) {
        return;
    }
    ExtractionState next = state();
    next.error.reset();
    setState(std::move(next));
}

void ExtractionNotifier::reset() {
    ++m_generation;
    setState(ExtractionState{});
}

} // namespace korvel
