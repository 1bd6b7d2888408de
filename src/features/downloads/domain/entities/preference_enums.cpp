/*
 * Converts the preference enums to and from their stored names through one table per enum.
 * toString takes the name at the value's position, and the FromString functions search the same
 * table, so every name written can be read back. Codecs, container, frame rate and platform report
 * an unknown name as none, while the language policy and the fallback choices replace it with a
 * default.
 */
#include "features/downloads/domain/entities/preference_enums.h"

#include "features/downloads/domain/entities/enum_names.h"

namespace korvel {
namespace {
// Position links a name to its enumerator, so the rows must follow the declaration order in the
// header; swapping two names would silently change the meaning of stored values. The enumerator
// automatic is stored as "auto" here and in the audio codec and frame rate tables.
constexpr EnumNameTable<VideoCodecPreference, 5> kVideoCodecs{"auto", "h264", "h265", "vp9", "av1"};
constexpr EnumNameTable<AudioCodecPreference, 4> kAudioCodecs{"auto", "aac", "opus", "mp3"};
constexpr EnumNameTable<ContainerFormatPreference, 7> kContainers{"mp4", "mkv", "webm", "avi", "mov", "m4v", "flv"};
constexpr EnumNameTable<FpsPreference, 3> kFps{"auto", "prefer60", "prefer30"};
constexpr EnumNameTable<PlaybackPlatformTarget, 4> kTargets{"windows", "macos", "ios", "android"};
constexpr EnumNameTable<LanguagePreferencePolicy, 2> kLanguagePolicies{"sourceDefault", "preferredIfAvailable"};
constexpr EnumNameTable<AudioTrackFallback, 3> kAudioFallbacks{"original", "any", "block"};
constexpr EnumNameTable<FormatPresetFallback, 3> kFormatFallbacks{"nearest", "higher", "block"};
// In this table automatic keeps its full name, so "auto" is not recognised and would read as skip.
constexpr EnumNameTable<SubtitleTrackFallback, 3> kSubtitleFallbacks{"skip", "automatic", "block"};
constexpr EnumNameTable<ConversionFallback, 2> kConversionFallbacks{"compatible", "block"};
} // namespace

// A number outside the enum, for example from a cast, gives an empty string instead of reading
// past the table; the other overloads do the same.
QString toString(VideoCodecPreference value) { return enumName(kVideoCodecs, value); }
QString toString(AudioCodecPreference value) { return enumName(kAudioCodecs, value); }
QString toString(ContainerFormatPreference value) { return enumName(kContainers, value); }
QString toString(FpsPreference value) { return enumName(kFps, value); }
QString toString(PlaybackPlatformTarget value) { return enumName(kTargets, value); }
QString toString(LanguagePreferencePolicy value) { return enumName(kLanguagePolicies, value); }
QString toString(AudioTrackFallback value) { return enumName(kAudioFallbacks, value); }
QString toString(FormatPresetFallback value) { return enumName(kFormatFallbacks, value); }
QString toString(SubtitleTrackFallback value) { return enumName(kSubtitleFallbacks, value); }
QString toString(ConversionFallback value) { return enumName(kConversionFallbacks, value); }

// "h265" sits at position 2 and gives VideoCodecPreference::h265; "H265" or an empty name gives
// none, and the caller has to choose what to use instead.
std::optional<VideoCodecPreference> videoCodecPreferenceFromString(const QString& name)
{
    return enumFromName(kVideoCodecs, name);
}
std::optional<AudioCodecPreference> audioCodecPreferenceFromString(const QString& name)
{
    return enumFromName(kAudioCodecs, name);
}
std::optional<ContainerFormatPreference> containerFormatPreferenceFromString(const QString& name)
{
    return enumFromName(kContainers, name);
}
std::optional<FpsPreference> fpsPreferenceFromString(const QString& name) { return enumFromName(kFps, name); }
std::optional<PlaybackPlatformTarget> playbackPlatformTargetFromString(const QString& name)
{
    return enumFromName(kTargets, name);
}
// An unrecognised name, including an empty one, leaves the language to the source.
LanguagePreferencePolicy languagePreferencePolicyFromString(const QString& name)
{
    return enumFromName(kLanguagePolicies, name).value_or(LanguagePreferencePolicy::sourceDefault);
}
// An unknown name never becomes block, so a damaged setting reads as the original track; the three
// readers below likewise default to a choice other than block.
AudioTrackFallback audioTrackFallbackFromString(const QString& name)
{
    return enumFromName(kAudioFallbacks, name).value_or(AudioTrackFallback::original);
}
FormatPresetFallback formatPresetFallbackFromString(const QString& name)
{
    return enumFromName(kFormatFallbacks, name).value_or(FormatPresetFallback::nearest);
}
SubtitleTrackFallback subtitleTrackFallbackFromString(const QString& name)
{
    return enumFromName(kSubtitleFallbacks, name).value_or(SubtitleTrackFallback::skip);
}
ConversionFallback conversionFallbackFromString(const QString& name)
{
    return enumFromName(kConversionFallbacks, name).value_or(ConversionFallback::compatible);
}

} // namespace korvel
