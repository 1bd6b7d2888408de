/*
 * Declares the preference enums together with the conversions that give them a stable text form.
 * The text, not the number, is what enumFromName matches, but the tables behind it are indexed by
 * the enumerator's number, so the order of declaration here and the order of names there have to
 * change together. The FromString functions come in two kinds: those that return an optional and
 * those that always return a usable value.
 */
#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Output preferences of the settings and format presets, as the download
// planners read them.
enum class VideoCodecPreference { automatic, h264, h265, vp9, av1 };
enum class AudioCodecPreference { automatic, aac, opus, mp3 };
// A new container needs its name at the same position in the table and a larger table size;
// without them toString returns an empty string for it.
enum class ContainerFormatPreference { mp4, mkv, webm, avi, mov, m4v, flv };
enum class FpsPreference { automatic, prefer60, prefer30 };
enum class PlaybackPlatformTarget { windows, macos, ios, android };
enum class LanguagePreferencePolicy { sourceDefault, preferredIfAvailable };
enum class AudioTrackFallback { original, any, block };
enum class FormatPresetFallback { nearest, higher, block };
enum class SubtitleTrackFallback { skip, automatic, block };
enum class ConversionFallback { compatible, block };

QString toString(VideoCodecPreference value);
QString toString(AudioCodecPreference value);
QString toString(ContainerFormatPreference value);
QString toString(FpsPreference value);
QString toString(PlaybackPlatformTarget value);
QString toString(LanguagePreferencePolicy value);
QString toString(AudioTrackFallback value);
QString toString(FormatPresetFallback value);
QString toString(SubtitleTrackFallback value);
QString toString(ConversionFallback value);

std::optional<VideoCodecPreference> videoCodecPreferenceFromString(const QString& name);
std::optional<AudioCodecPreference> audioCodecPreferenceFromString(const QString& name);
std::optional<ContainerFormatPreference> containerFormatPreferenceFromString(const QString& name);
std::optional<FpsPreference> fpsPreferenceFromString(const QString& name);
// Absent when no name matches.
std::optional<PlaybackPlatformTarget> playbackPlatformTargetFromString(const QString& name);
// From here on the readers return a plain value, so a caller cannot tell an unknown name from a
// stored default such as "sourceDefault".
LanguagePreferencePolicy languagePreferencePolicyFromString(const QString& name);
AudioTrackFallback audioTrackFallbackFromString(const QString& name);
FormatPresetFallback formatPresetFallbackFromString(const QString& name);
SubtitleTrackFallback subtitleTrackFallbackFromString(const QString& name);
ConversionFallback conversionFallbackFromString(const QString& name);

// The container name of a container preference is its own name.
inline QString containerName(ContainerFormatPreference value) { return toString(value); }

} // namespace korvel
