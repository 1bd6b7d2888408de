#pragma once

#include "features/download_model/domain/entities/video_preview.h"

#include <optional>

namespace korvel {

// The preview the clipboard radar shows now, so a start from the header can
// take it instead of fetching the URL again.
class ClipboardRadarPreview {
public:
    virtual ~ClipboardRadarPreview() = default;

    // None unless the radar holds a rich preview.
    virtual std::optional<VideoPreview> shownPreview() const = 0;
};

} // namespace korvel
