#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <optional>

namespace korvel {

enum class AudioVidMode { waveform, cover };

struct MusicOptions {
    std::optional<QString> path;
    // A factor; the panel's slider keeps it within 0.05..1.5.
    double volume = 0.3;
    bool replace = false;
    // Seconds; 0 is no fade.
    double fadeSeconds = 1.5;
    bool fadeVideo = false;
    bool operator==(const MusicOptions&) const = default;
};

struct ToVideoOptions {
    AudioVidMode mode = AudioVidMode::waveform;
    QString color = QStringLiteral("cyan");
    std::optional<QString> cover;
    bool operator==(const ToVideoOptions&) const = default;
};

namespace StudioMusic {
inline const QStringList kWaveColors = {QStringLiteral("cyan"), QStringLiteral("white"), QStringLiteral("red"),
                                        QStringLiteral("green"), QStringLiteral("yellow")};
inline const QStringList kMusicExtensions = {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                             QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("ogg"),
                                             QStringLiteral("opus"), QStringLiteral("wma")};
// The input has sound: a probe that says so, or no probe.
bool inputHasSound(const StudioInput& input);
bool replacing(const MusicOptions& options, const StudioInput& input);
ConversionConfig buildMusicConfig(const MusicOptions& options, const StudioInput& input);
ConversionConfig buildToVideoConfig(const ToVideoOptions& options);
// "1.5s" above 0; none when the fade is off.
std::optional<QString> fadeText(double seconds);
} // namespace StudioMusic

QString toString(AudioVidMode mode);
std::optional<AudioVidMode> audioVidModeFromString(const QString& name);

} // namespace korvel
