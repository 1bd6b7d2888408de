#pragma once

#include "core/platform/clock.h"
#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_runtime/domain/orchestration/post_processing_budget.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"

#include <optional>

namespace korvel {

// Where the cookies of an engine run come from.
struct CookieBrowserChoice {
    std::optional<QString> browser;
    // The browser came from the extraction's registry, not from the request.
    bool fromRegistry = false;
    QStringList fallbackChain;
};

// The YouTube attempt state of a launch; absent for other platforms.
struct YouTubeLaunchState {
    YouTubeAttemptPolicy policy;
    YouTubeAttempt initialAttempt;
    QString recoveryChainId;
};

// Everything a yt-dlp launch captured for its attempt monitor.
struct YtDlpRunContext {
    StartDownloadRequest request;
    // The planning, after the platform's own adjustments.
    YtdlpFormatPlan plan;
    DownloadEntity row;
    QString outputFilename;
    VideoPlatform platform = VideoPlatform::unknown;
    CookieBrowserChoice cookies;
    // Facts of the launch that no attempt changes, worked out once: the
    // execution plan the row stores (its stored options go to every
    // attempt), yt-dlp's output template and the post-processing budgets of
    // the adjusted plan, its label's height and the requested duration.
    RetryDownloadPlan executionPlan;
    QString outputTemplate;
    PostProcessingBudget::RunBudget postProcessingBudget;
    std::optional<YouTubeLaunchState> youtube;
    // When the launch started: files older than this belong to earlier runs.
    Instant startedAt{};

    bool isVault() const { return request.isVaultDownload(); }
    bool extractAudio() const { return request.quality.mediaType == MediaType::audio; }
    bool requireAudioStream() const { return !request.quality.isVideoOnly; }
};

} // namespace korvel
