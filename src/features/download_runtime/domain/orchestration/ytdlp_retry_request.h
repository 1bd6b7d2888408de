#pragma once

#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <QString>
#include <optional>

namespace korvel {

// One yt-dlp retry run of an existing row: it works from the row and its
// plan, not from a start request.
struct YtDlpRetryRunArgs {
    // The row's workspace to continue; none for a fresh start.
    std::optional<QString> existingWorkspace;
    QString filename;
    qint64 downloadId = 0;
    std::optional<RetryDownloadPlan> plan;
    QString saveFolder;
    std::optional<qint64> sectionEndMs;
    std::optional<qint64> sectionStartMs;
    QString url;

    bool allowCookieFallback = true;
    bool allowCookieSnapshot = true;
    bool allowLocatorRefresh = true;
    // True for a retry that the user asked for.
    bool newHttpRecoveryCycle = false;
    std::optional<YouTubeAttempt> youtubeAttempt;
    bool youtubeHlsFallback = false;
    std::optional<YouTubeAttemptPolicy> youtubePolicy;
    int youtubeProcessAttemptIndex = 0;
    std::optional<QString> youtubeRecoveryChainId;
};

} // namespace korvel
