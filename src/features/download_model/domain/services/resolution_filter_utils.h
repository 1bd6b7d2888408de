#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

struct Quality;

// Portrait-aware height filters of yt-dlp format selectors.
namespace ResolutionFilterUtils {
QStringList boundedDimensionFilters(int height, bool exactOnly, bool widthAxis);
QStringList boundedSelectorVariants(const QString& base, std::optional<int> height, bool exactOnly,
                                    bool widthAxis = true);
QString joinSingleFileVariants(std::optional<int> height, const QString& base, bool exactOnly = false,
                               bool widthAxis = true);
QString joinVideoAudioVariants(const QString& video, const QString& audio, std::optional<int> height,
                               bool exactOnly = false);
} // namespace ResolutionFilterUtils

// Reads a video height out of a quality label.
namespace QualityResolutionParser {
std::optional<int> parseHeight(const QString& label);
// Only video qualities have a height.
std::optional<int> heightForQuality(const Quality& quality);
} // namespace QualityResolutionParser

// Whether yt-dlp will need ffmpeg for this request.
bool ytdlpRequestRequiresFfmpeg(bool extractAudio, const std::optional<QString>& formatSelector);

} // namespace korvel
