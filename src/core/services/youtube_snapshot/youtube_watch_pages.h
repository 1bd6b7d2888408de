#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <optional>

namespace korvel {

// A YouTube watch page rebuilt from what the signed-in browser received.
struct YouTubeWebViewSnapshot {
    QString videoId;
    QString html;
    Instant capturedAt;
};

// The watch pages the in-app browser captured, for yt-dlp to read when
// YouTube refuses its own requests.
class YouTubeWatchPages {
public:
    virtual ~YouTubeWatchPages() = default;
    // The page captured for the URL's video while it is fresh; none otherwise.
    virtual std::optional<YouTubeWebViewSnapshot> forUrl(const QString& url) = 0;
};

} // namespace korvel
