#pragma once

#include <QString>
#include <optional>

namespace korvel {

// How a format preset falls back when the media lacks what it asks for, and
// which device its output must play on.
enum class FormatPresetFallback { nearest, higher, block };
enum class LanguagePreferencePolicy { sourceDefault, preferredIfAvailable };
enum class AudioTrackFallback { original, any, block };
enum class SubtitleTrackFallback { skip, automatic, block };
enum class ConversionFallback { compatible, block };
enum class PlaybackPlatformTarget { windows, macos, ios, android };

QString toString(FormatPresetFallback value);
QString toString(LanguagePreferencePolicy value);
QString toString(AudioTrackFallback value);
QString toString(SubtitleTrackFallback value);
QString toString(ConversionFallback value);
QString toString(PlaybackPlatformTarget value);

// The value of that exact name, else the enum's default.
FormatPresetFallback formatPresetFallbackFromString(const QString& name);
LanguagePreferencePolicy languagePreferencePolicyFromString(const QString& name);
AudioTrackFallback audioTrackFallbackFromString(const QString& name);
SubtitleTrackFallback subtitleTrackFallbackFromString(const QString& name);
ConversionFallback conversionFallbackFromString(const QString& name);
// Absent when no name matches.
std::optional<PlaybackPlatformTarget> playbackPlatformTargetFromString(const QString& name);

} // namespace korvel
