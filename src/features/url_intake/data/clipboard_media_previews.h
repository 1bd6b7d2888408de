#pragma once

#include "features/download_submission/domain/media_previews.h"

#include <memory>

namespace korvel {

class ClipboardRadarPreview;
class PreviewResolver;

// The previews of the download road: fetched through the clipboard's shared
// preview cache, and the radar's own while the radar is there.
class ClipboardMediaPreviews final : public MediaPreviews {
public:
    ClipboardMediaPreviews(std::shared_ptr<PreviewResolver> previews,
                           std::weak_ptr<const ClipboardRadarPreview> radar);

    // Fails with the fetch's error.
    QCoro::Task<std::optional<VideoPreview>> fetch(QString url) override;
    std::optional<VideoPreview> radar() const override;

private:
    std::shared_ptr<PreviewResolver> m_previews;
    std::weak_ptr<const ClipboardRadarPreview> m_radar;
};

} // namespace korvel
