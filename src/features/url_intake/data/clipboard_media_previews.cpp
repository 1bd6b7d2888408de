/*
 * Hands out previews from two places: a resolver that is required and owned, and a radar that is
 * only watched and may be gone.
 */
#include "features/url_intake/data/clipboard_media_previews.h"

#include "core/utils/required_port.h"
#include "features/url_intake/domain/clipboard_radar_preview.h"
#include "features/download_submission/domain/preview_resolver.h"

namespace korvel {

namespace {

// Being a free coroutine, it keeps the resolver and the URL in its own frame, so a running fetch
// doesn't need the ClipboardMediaPreviews that began it. A successful fetch never gives an empty
// optional.
QCoro::Task<std::optional<VideoPreview>> fetchWith(std::shared_ptr<PreviewResolver> previews, QString url) {
    auto resolving = previews->resolve(std::move(url));
    const VideoPreview preview = co_await std::move(resolving);
    co_return preview;
}

} // namespace

ClipboardMediaPreviews::ClipboardMediaPreviews(std::shared_ptr<PreviewResolver> previews,
                                               std::weak_ptr<const ClipboardRadarPreview> radar)
    : m_previews(requiredPort(std::move(previews), "ClipboardMediaPreviews", "PreviewResolver"))
    , m_radar(std::move(radar)) {}

QCoro::Task<std::optional<VideoPreview>> ClipboardMediaPreviews::fetch(QString url) {
    return fetchWith(m_previews, std::move(url));
}

std::optional<VideoPreview> ClipboardMediaPreviews::radar() const {
    const auto radar = m_radar.lock();
    return radar ? radar->shownPreview() : std::nullopt;
}

} // namespace korvel
