#include "features/download_submission/data/clipboard_preview_coordinator.h"

#include "core/errors/result.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/url_normalizer.h"

namespace korvel {

ClipboardPreviewCoordinator::ClipboardPreviewCoordinator(Fetch fetch)
    : m_fetch(std::move(fetch)) {}

QCoro::Task<VideoPreview> ClipboardPreviewCoordinator::fetchInto(Fetch fetch, QString url) {
    auto fetching = fetch(url);
    const std::optional<VideoPreview> fetched = co_await std::move(fetching);
    VideoPreview preview = fetched.value_or(VideoPreview{});
    preview.rawUrl = url;
    if (!fetched) {
        preview.platform = PlatformDetector::detectPlatform(url);
    }
    co_return preview;
}

QCoro::Task<VideoPreview> ClipboardPreviewCoordinator::resolve(QString url) {
    const QString trimmed = url.trimmed();
    const QString key = UrlNormalizer::normalize(trimmed).isEmpty() ? trimmed : UrlNormalizer::normalize(trimmed);
    if (auto cached = m_cache.get(key)) {
        cached->rawUrl = trimmed;
        co_return *cached;
    }
    std::shared_ptr<AsyncValue<VideoPreview>> flight = m_inFlight.value(key);
    if (!flight) {
        auto fetching = fetchInto(m_fetch, trimmed);
        flight = std::make_shared<AsyncValue<VideoPreview>>(std::move(fetching));
        m_inFlight.insert(key, flight);
    }
    const std::weak_ptr<ClipboardPreviewCoordinator> weak = weak_from_this();
    auto joining = flight->future();
    const Caught<VideoPreview> joined = co_await caught(std::move(joining));
    const auto self = weak.lock();
    if (!self) {
        co_return joined.dataOrNull().value_or(VideoPreview());
    }
    if (m_inFlight.value(key) == flight) {
        m_inFlight.remove(key);
    }
    VideoPreview preview = joined.dataOrThrow();
    m_cache.put(key, preview);
    preview.rawUrl = trimmed;
    co_return preview;
}

} // namespace korvel
