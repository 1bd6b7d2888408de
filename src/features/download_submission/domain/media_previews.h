#pragma once

#include "features/download_model/domain/entities/video_preview.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// Light previews of a URL: fetched on demand, or the one the clipboard radar shows.
class MediaPreviews {
public:
    virtual ~MediaPreviews() = default;

    // None when nothing could be fetched.
    virtual QCoro::Task<std::optional<VideoPreview>> fetch(QString url) = 0;
    // The clipboard radar's current preview, when it holds a rich one.
    virtual std::optional<VideoPreview> radar() const = 0;
};

} // namespace korvel
