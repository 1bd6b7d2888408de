#pragma once

#include "core/utils/json.h"
#include "features/conversion/domain/conversion_options.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>

namespace korvel {

// A stored configuration that cannot be read: a value of the wrong JSON type
// or a missing required key of a nested record.
class ConversionConfigTypeError final : public std::runtime_error {
public:
    explicit ConversionConfigTypeError(const QString& key);
};

struct TrimRange {
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool operator==(const TrimRange&) const = default;
};

struct CropConfig {
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const CropConfig&) const = default;
};

struct TextOverlayConfig {
    QString position = QStringLiteral("bottom");
    qint64 fontSize = 24;
    QString fontColor = QStringLiteral("white");
    std::optional<QString> borderColor;
    qint64 borderWidth = 2;
    bool operator==(const TextOverlayConfig&) const = default;
    // The style of an overlay that names none: unlike a stored empty style it has a border.
    static TextOverlayConfig standard();
};

struct BlurRegion {
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 height = 0;
    QString type = QStringLiteral("blur");
    qint64 strength = 10;
    bool operator==(const BlurRegion&) const = default;
};

struct PipConfig {
    QString overlayPath;
    QString position = QStringLiteral("bottomRight");
    double scale = 0.25;
    bool operator==(const PipConfig&) const = default;
};

struct SplitScreenConfig {
    QStringList filePaths;
    QString layout = QStringLiteral("horizontal");
    bool operator==(const SplitScreenConfig&) const = default;
};

struct SubtitleTrackSpec {
    std::optional<qint64> sourceIndex;
    std::optional<QString> filePath;
    QString language = QStringLiteral("und");
    std::optional<QString> title;
    bool operator==(const SubtitleTrackSpec&) const = default;
};

// Container metadata in insertion order.
using ConversionMetadata = QList<std::pair<QString, QString>>;

// What one conversion job produces. A plain value: every field but the
// output format is optional, booleans default to false.
struct ConversionConfig {
    OutputFormat outputFormat = OutputFormat::mp4;
    std::optional<VideoCodecOption> videoCodec;
    std::optional<qint64> videoBitrate;
    std::optional<qint64> crf;
    std::optional<QString> encoderPreset;
    std::optional<ResolutionOption> resolution;
    std::optional<qint64> customWidth;
    std::optional<qint64> customHeight;
    std::optional<qint64> fps;
    std::optional<AudioCodecOption> audioCodec;
    std::optional<qint64> audioBitrate;
    std::optional<qint64> audioSampleRate;
    std::optional<qint64> audioChannels;
    bool hwAccel = false;
    bool twoPass = false;
    bool normalize = false;
    std::optional<TrimRange> trim;
    std::optional<double> speed;
    std::optional<QString> subtitlePath;
    std::optional<QString> watermarkPath;
    std::optional<WatermarkPosition> watermarkPosition;
    std::optional<double> watermarkX;
    std::optional<double> watermarkY;
    std::optional<double> watermarkScale;
    std::optional<ConversionMetadata> metadata;
    std::optional<QStringList> extraArgs;
    std::optional<CropConfig> crop;
    std::optional<RotateOption> rotate;
    bool removeAudio = false;
    bool removeVideo = false;
    std::optional<QString> textOverlay;
    std::optional<TextOverlayConfig> textOverlayConfig;
    std::optional<QString> lutPath;
    std::optional<QString> colorEffect;
    bool denoise = false;
    std::optional<QString> denoiseStrength;
    bool stabilize = false;
    bool fadeIn = false;
    bool fadeOut = false;
    std::optional<double> fadeDuration;
    bool vignette = false;
    std::optional<double> vignetteAngle;
    bool filmGrain = false;
    std::optional<double> grainIntensity;
    bool interpolate = false;
    std::optional<qint64> targetFps;
    std::optional<QStringList> concatFiles;
    std::optional<BlurRegion> blurRegion;
    std::optional<PipConfig> pipConfig;
    std::optional<SplitScreenConfig> splitScreen;
    bool hdrToSdr = false;
    bool deinterlace = false;
    bool reverse = false;
    std::optional<double> volumeDb;
    std::optional<QString> audioEqPreset;
    std::optional<QString> channelLayout;
    std::optional<QString> letterbox;
    std::optional<qint64> loopCount;
    bool sharpen = false;
    std::optional<double> sharpenStrength;
    std::optional<double> brightness;
    std::optional<double> contrast;
    std::optional<double> saturation;
    std::optional<double> gamma;
    bool negate = false;
    bool audioCompressor = false;
    bool extractThumbnail = false;
    std::optional<double> thumbnailTimestamp;
    bool extractSubtitles = false;
    std::optional<qint64> subtitleTrackIndex;
    std::optional<qint64> splitInterval;
    bool splitAsFrames = false;
    std::optional<QString> framesImageExt;
    std::optional<QString> coverImagePath;
    std::optional<QString> musicPath;
    std::optional<double> musicVolume;
    bool musicReplace = false;
    std::optional<double> fadeSeconds;
    bool fadeVideo = false;
    std::optional<QString> deepFilterPath;
    std::optional<double> deepFilterMix;
    std::optional<QList<SubtitleTrackSpec>> subtitleTracks;
    bool concatWithTransition = false;
    std::optional<double> transitionDuration;

    bool isAudioOnly() const;
    bool isConcat() const { return concatFiles && !concatFiles->isEmpty(); }
    bool isSplit() const { return splitInterval.has_value(); }
    // The key of the first real field that holds an infinity or NaN.
    std::optional<QString> nonFiniteReal() const;

    // Keys in field order; fields that are none have no key.
    Json toJson() const;
    QString toJsonString() const;
    // Throws ConversionConfigTypeError on a value it cannot read; unknown
    // keys are ignored and unknown enumeration names read as fallbacks.
    static ConversionConfig fromJson(const Json& object);
    // Reads through the bounded reader; a text that is not a JSON object throws.
    static ConversionConfig fromJsonString(const QString& text);

    // Equal when the JSON texts are equal.
    bool operator==(const ConversionConfig& other) const { return toJsonString() == other.toJsonString(); }
};

size_t qHash(const ConversionConfig& config, size_t seed = 0);

} // namespace korvel
