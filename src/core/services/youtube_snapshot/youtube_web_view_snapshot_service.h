#pragma once

#include "core/auth/site_domains.h"
#include "core/platform/clock.h"
#include "core/services/youtube_snapshot/youtube_watch_pages.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

// Keeps, in memory and for 900 s, the player data the in-app browser
// captured from YouTube pages, so that yt-dlp can read it when YouTube
// refuses its own requests. At most 8 videos; the oldest goes first.
class YouTubeWebViewSnapshotService final : public YouTubeWatchPages {
public:
    static constexpr std::chrono::seconds maxAge{900};
    static constexpr int capacity = 8;
    static constexpr qsizetype maxCaptureBytes = 7 * 1024 * 1024;

    explicit YouTubeWebViewSnapshotService(std::shared_ptr<const Clock> clock, SiteDomains domains = {});

    // A capture script's result, quoted once or twice or not at all; true
    // when a snapshot was stored.
    bool recordJavaScriptResult(const QString& raw);
    std::optional<YouTubeWebViewSnapshot> forUrl(const QString& url) override;
    bool hasFreshForUrl(const QString& url) { return forUrl(url).has_value(); }
    // A fresh snapshot captured less than 5 s ago.
    bool capturedWithin(const QString& url);

    // The 11-character id of a watch, shorts or live URL on YouTube over https.
    std::optional<QString> videoIdFromUrl(const QString& url) const;

private:
    bool record(const QString& raw);

    std::shared_ptr<const Clock> m_clock;
    SiteDomains m_domains;
    // Insertion order is the eviction order.
    QList<YouTubeWebViewSnapshot> m_snapshots;
};

} // namespace korvel
