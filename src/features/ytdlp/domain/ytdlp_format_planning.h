#pragma once

#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/start_download_request.h"

#include <QString>
#include <optional>

namespace korvel {

// What a yt-dlp locator ("ytdlp:<kind>:...") asks of the engine.
struct YtdlpFormatParse {
    std::optional<QString> format;
    std::optional<QString> audioFormat;
    std::optional<QString> videoFormat;
    std::optional<QString> sortOptions;
    bool splitChapters = false;
    std::optional<QString> mergeFormatPriority;

    bool operator==(const YtdlpFormatParse&) const = default;
};

// How yt-dlp is asked to choose, sort and contain the formats of a download.
struct YtdlpFormatChoice {
    std::optional<QString> format;
    std::optional<QString> sortOptions;
    std::optional<QString> videoFormat;
    std::optional<QString> audioFormat;
    std::optional<QString> mergeFormatPriority;
    std::optional<QString> remuxVideo;
    std::optional<QString> recodeVideo;
    bool operator==(const YtdlpFormatChoice&) const = default;
};

// The values a yt-dlp start writes into its plan and hands to the engine.
struct YtdlpFormatPlan : YtdlpFormatChoice {
    bool splitChapters = false;
    QString qualityLabel;
    std::optional<int> targetHeight;
    // The height the quality label names: a video's is its target height; an
    // audio label may name one too, though no video height is targeted.
    std::optional<int> qualityLabelHeight;
    std::optional<QString> chaptersJson;
    // The URL the engine fetches, and the page URL when it differs from it.
    QString url;
    std::optional<QString> sourceUrl;
};

// The planning never changes the requested container, so a start has no
// container-change warning to give.
// Turns the chosen quality's locator and the request's format preferences
// into the selector, sort options, formats and container steps of a start.
namespace YtdlpFormatPlanning {

YtdlpFormatParse parseYtdlpFormat(const QString& locator, AudioCodecPreference audioCodec,
                                  const std::optional<QString>& audioLanguage,
                                  ContainerFormatPreference container, FpsPreference fps, bool isYouTube,
                                  std::optional<int> height, VideoCodecPreference videoCodec);

// Whether the universal playback profile must ask the device whether it
// keeps VP9 (a Windows target above 1080p or without a known height).
bool needsDeviceProbe(const StartDownloadRequest& request);

// The whole plan; `preferKeptVp9` is the device's answer, false when not asked.
YtdlpFormatPlan plan(const StartDownloadRequest& request, VideoPlatform platform, bool preferKeptVp9);

std::optional<QString> normalizeAudioOutputFormat(const std::optional<QString>& text);
std::optional<QString> inferRawAudioFormat(const Quality& quality);
QString outputQualityLabel(std::optional<int> audioBitrateKbps, const std::optional<QString>& audioFormat,
                           const Quality& quality);
std::optional<QString> appendLiveSingleFileFallback(const std::optional<QString>& format,
                                                    const VideoInfo& videoInfo, const Quality& quality,
                                                    std::optional<int> height);
std::optional<QString> chaptersJsonOf(const VideoInfo& videoInfo);
QString containerExtension(ContainerFormatPreference container);

} // namespace YtdlpFormatPlanning

} // namespace korvel
