/*
 * Translates the playback policy enums and the platform target to and from their names. Each enum
 * has one table used for both directions. The policy readers replace an unknown name with a
 * default, while the target reader returns empty.
 */
#include "features/media_types/domain/playback_policies.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {
// The word block occurs in four of these tables, so a stored name means something only together
// with its enum.
constexpr EnumNameTable<FormatPresetFallback, 3> fallbackNames{"nearest", "higher", "block"};
constexpr EnumNameTable<LanguagePreferencePolicy, 2> policyNames{"sourceDefault", "preferredIfAvailable"};
constexpr EnumNameTable<AudioTrackFallback, 3> audioFallbackNames{"original", "any", "block"};
constexpr EnumNameTable<SubtitleTrackFallback, 3> subtitleFallbackNames{"skip", "automatic", "block"};
constexpr EnumNameTable<ConversionFallback, 2> conversionNames{"compatible", "block"};
constexpr EnumNameTable<PlaybackPlatformTarget, 4> targetNames{"windows", "macos", "ios", "android"};
} // namespace

QString toString(FormatPresetFallback value) {
    return enumName(fallbackNames, value);
}
QString toString(LanguagePreferencePolicy value) {
    return enumName(policyNames, value);
}
QString toString(AudioTrackFallback value) {
    return enumName(audioFallbackNames, value);
}
QString toString(SubtitleTrackFallback value) {
    return enumName(subtitleFallbackNames, value);
}
QString toString(ConversionFallback value) {
    return enumName(conversionNames, value);
}
// PlaybackOutputTuple::id() begins with this name, so changing a target's name changes the ids of
// its tuples.
QString toString(PlaybackPlatformTarget value) {
    return enumName(targetNames, value);
}

// An unknown name is not reported: it reads as nearest. The four readers after it work alike, each
// falling back to the first name in its table, never to block.
FormatPresetFallback formatPresetFallbackFromString(const QString& name) {
    return enumFromName<FormatPresetFallback>(fallbackNames, name).value_or(FormatPresetFallback::nearest);
}
LanguagePreferencePolicy languagePreferencePolicyFromString(const QString& name) {
    return enumFromName<LanguagePreferencePolicy>(policyNames, name).value_or(LanguagePreferencePolicy::sourceDefault);
}
AudioTrackFallback audioTrackFallbackFromString(const QString& name) {
    return enumFromName<AudioTrackFallback>(audioFallbackNames, name).value_or(AudioTrackFallback::original);
}
SubtitleTrackFallback subtitleTrackFallbackFromString(const QString& name) {
    return enumFromName<SubtitleTrackFallback>(subtitleFallbackNames, name).value_or(SubtitleTrackFallback::skip);
}
ConversionFallback conversionFallbackFromString(const QString& name) {
    return enumFromName<ConversionFallback>(conversionNames, name).value_or(ConversionFallback::compatible);
}
// A target has no neutral default, so the caller must handle an unknown name; windows, for
// instance, would bring limits that do not suit a phone.
std::optional<PlaybackPlatformTarget> playbackPlatformTargetFromString(const QString& name) {
    return enumFromName<PlaybackPlatformTarget>(targetNames, name);
}

} // namespace korvel
