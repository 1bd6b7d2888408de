#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <optional>

namespace korvel {

enum class NoiseMethod { balanced, voice, max };
enum class NoiseStrength { light, medium, strong };
enum class VolumeMode { normalize, adjust, mute };

struct DenoiseOptions {
    NoiseMethod method = NoiseMethod::balanced;
    NoiseStrength strength = NoiseStrength::medium;
    // The installed AI engine; none while it is not there.
    std::optional<QString> enginePath;
    bool operator==(const DenoiseOptions&) const = default;
};

struct VolumeOptions {
    VolumeMode mode = VolumeMode::normalize;
    // LUFS: -14, -16 or -23.
    qint64 normTarget = -16;
    double db = 6.0;
    bool operator==(const VolumeOptions&) const = default;
};

struct VocalsOptions {
    bool preserveBass = true;
    bool operator==(const VocalsOptions&) const = default;
};

namespace StudioSound {
inline const QList<qint64> kLoudnessTargets = {-14, -16, -23};

// The voice model is optional: without it the balanced filter runs.
ConversionConfig buildDenoiseConfig(const DenoiseOptions& options, const StudioInput& input,
                                    const std::optional<QString>& voiceModel);
ConversionConfig buildVolumeConfig(const VolumeOptions& options, const StudioInput& input);
ConversionConfig buildVocalsConfig(const VocalsOptions& options, const StudioInput& input);
// The arguments of the loudness measurement of one file.
QStringList loudnessArguments(const QString& path);
// The integrated loudness that ffmpeg's loudnorm reports after its own
// marker, so a title or tag that looks like the JSON is never taken.
std::optional<double> loudnessFrom(const QString& stderrText);
// "+6.0 dB", "-3.5 dB".
QString gainText(double db);
QString captionKey(qint64 normTarget);
QString targetLabelKey(qint64 normTarget);
} // namespace StudioSound

QString toString(NoiseMethod method);
QString toString(NoiseStrength strength);
QString toString(VolumeMode mode);
std::optional<NoiseMethod> noiseMethodFromString(const QString& name);
std::optional<NoiseStrength> noiseStrengthFromString(const QString& name);
std::optional<VolumeMode> volumeModeFromString(const QString& name);

} // namespace korvel
