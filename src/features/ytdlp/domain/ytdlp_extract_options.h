#pragma once

#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class ProcessCancellation;

struct YtDlpExtractOptions {
    std::optional<QString> cookiesFile;
    std::optional<QString> cookiesFromBrowser;
    std::optional<QString> proxyUrl;
    // A comma list of YouTube player clients; the attempt's clients when unset.
    std::optional<QString> extractorClient;
    std::optional<int> timeoutSecs;
    // The YouTube attempt this extraction runs; its receipt marks the result.
    std::optional<YouTubeAttempt> youtubeAttempt;
    bool allowCookieSnapshot = true;
    // Completed when the result is no longer wanted (the loser of a race).
    std::shared_ptr<ProcessCancellation> cancellation;
};

} // namespace korvel
