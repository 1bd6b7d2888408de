#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QString>
#include <optional>

namespace korvel {

// The store of recent extractions, one result per page URL, as extraction
// reads and adds to it.
class RecentExtractions {
public:
    virtual ~RecentExtractions() = default;

    // What an earlier extraction of the URL found, while it is still fresh.
    virtual std::optional<VideoInfo> fresh(const QString& url) = 0;
    // Kept in the background; a failed write leaves the store as it was.
    virtual void remember(QString url, VideoInfo info) = 0;
};

} // namespace korvel
