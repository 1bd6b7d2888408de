#pragma once

#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/download_options.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AdaptiveOneShotRequest;

struct YtDlpSubtitleOptions {
    bool enabled = false;
    QStringList languages;
    std::optional<QString> format;
    bool embed = false;
    bool autoCaptions = false;
    bool autoOnly = false;
    bool require = false;
};

struct YtDlpSponsorBlockOptions {
    bool enabled = false;
    // "remove" or "mark".
    QString action = QStringLiteral("remove");
    QStringList categories;
};

struct YtDlpChapterRange {
    double startSeconds = 0;
    double endSeconds = 0;
};

// The named options of one download attempt; each unset value leaves yt-dlp's own behaviour.
struct YtDlpDownloadOptions : YtdlpFormatChoice {
    std::optional<int> audioBitrateKbps;
    bool extractAudio = false;
    DownloadOptions downloadOptions;
    YtDlpSponsorBlockOptions sponsorBlock;
    bool splitChapters = false;
    bool liveFromStart = false;
    std::optional<QString> customPostprocessorArgs;
    QList<YtDlpChapterRange> selectedChapterRanges;
    bool forceKeyframesAtCuts = false;
    std::optional<QString> userAgent;
    std::optional<QString> referer;
    // Extra request headers ("Name: value"); secret-bearing, so never on a command line.
    QStringList headers;
    std::optional<QString> jsRuntimePath;
    QStringList youtubePlayerClients;
    // A finished extraction's JSON, handed to yt-dlp in place of a fresh extraction.
    std::optional<QString> resolvedMediaInfoJson;
    std::optional<QString> existingTempDir;
    bool allowCookieSnapshot = true;
    // The YouTube attempt this run makes and its place in the download's
    // recovery chain. With a chain, a refused transfer is recorded for the
    // caller's next attempt instead of being retried here.
    std::optional<YouTubeAttempt> youtubeAttempt;
    std::optional<QString> youtubeRecoveryChainId;
    int youtubeProcessAttemptIndex = 0;
    // This run is the isolated HLS fallback of a failed direct transfer.
    bool youtubeHlsFallback = false;
    // The heights the HLS fallback chooses within.
    std::optional<int> targetVideoHeight;
    std::optional<int> maxVideoHeight;
    bool skipDownload = false;
    bool newHttpRecoveryCycle = true;
    // A browser POST whose answer (a manifest) yt-dlp reads through a
    // loopback relay; it is sent at most once.
    std::shared_ptr<AdaptiveOneShotRequest> adaptiveOneShotRequest;
    // A proof-of-origin token the in-app browser captured for YouTube's
    // media servers; used by attempts that use the token provider.
    std::optional<QString> youtubeGvsPoToken;
};

// One download attempt of yt-dlp.
struct YtDlpDownloadRequest {
    qint64 downloadId = 0;
    QString url;
    // The site of `url` when the caller knows it; the run detects it once otherwise.
    std::optional<VideoPlatform> platform;
    // The save folder the finished file is published into.
    QString outputFolder;
    // yt-dlp's output template; its separators never leave the workspace.
    QString outputTemplate = QStringLiteral("%(title)s.%(ext)s");
    std::optional<QString> cookiesFile;
    std::optional<QString> cookiesFromBrowser;
    // The content is kept from the logs (vault downloads).
    bool contentBlind = false;
    YtDlpSubtitleOptions subtitles;
    bool requireProcessTreeContainment = false;
    // Told the attempt's workspace before yt-dlp starts.
    std::function<QCoro::Task<>(QString)> onWorkspace;
    // The caller retires the workspace of a successful attempt itself, once
    // the completed row is durable: until then its journal is what tells a
    // restart that the file was already published. Otherwise the workspace
    // goes as soon as the attempt succeeded.
    bool callerRetiresWorkspace = false;
    YtDlpDownloadOptions options;
    // The media's length as its extraction gave it, in seconds, when it gave one.
    std::optional<double> extractedSeconds;
};

} // namespace korvel
