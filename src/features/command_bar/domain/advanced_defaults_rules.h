#pragma once

#include "features/command_bar/domain/command_bar_rules.h"
#include "features/settings/domain/format_preset.h"

#include <QStringList>

namespace korvel {

struct SettingsState;

// What the advanced download defaults dialog shows for a configuration.
namespace AdvancedDefaultsRules {

// A key without a dot names an entry under "home.advancedDefaults.".
QString keyOf(const QString& key);
QString text(const Translate& tr, const QString& key);

QString normalizedFormat(const FormatPresetExtended& c);
QString formatChoice(const FormatPresetExtended& c);
QStringList formatOptions(bool audioOnly);
bool requiresConversion(const FormatPresetExtended& c);
bool subtitlesOn(const FormatPresetExtended& c, const SettingsState& s);

QStringList videoCodecsFor(const FormatPresetExtended& c);
QStringList audioCodecsFor(const FormatPresetExtended& c);
QString shownVideoCodec(const FormatPresetExtended& c);
QString shownAudioCodec(const FormatPresetExtended& c);

QString formatChoiceLabel(const QString& choice, const Translate& tr);
QString videoQualityLabel(int height, const Translate& tr);
QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr);
QString videoCodecLabel(const QString& codec, const Translate& tr);
QString audioCodecLabel(const QString& codec, const Translate& tr);
QString fixedAudioCodecLabel(const QString& format, const Translate& tr);
QString fpsLabel(const QString& fps, const Translate& tr);
QString fallbackLabel(FormatPresetFallback v, const Translate& tr);
QString fallbackLabel(AudioTrackFallback v, const Translate& tr);
QString fallbackLabel(SubtitleTrackFallback v, const Translate& tr);
QString fallbackLabel(ConversionFallback v, const Translate& tr);
QString languagePolicyLabel(LanguagePreferencePolicy v, const Translate& tr);

// The last non-empty piece of a path split at slashes and backslashes.
std::optional<QString> lastPathPiece(const QString& path);

// "downloads", "desktop" or "previous".
QString locationChoice(const FormatPresetExtended& c, const SettingsState& s,
                       const std::optional<QString>& desktopPath);
QStringList locationOptions(const QString& choice);
QString locationLabel(const QString& option, const FormatPresetExtended& c, const Translate& tr);
QString effectiveSaveLocation(const FormatPresetExtended& c, const SettingsState& s);
QString locationSummary(const FormatPresetExtended& c, const SettingsState& s,
                        const std::optional<QString>& desktopPath, const Translate& tr);

using LanguageLabel = std::function<QString(const QString& code)>;
QString audioSummary(const FormatPresetExtended& c, const LanguageLabel& language, const Translate& tr);
QString subtitleSummary(const FormatPresetExtended& c, const LanguageLabel& language, const Translate& tr);
QString outputSummary(const FormatPresetExtended& c, const Translate& tr);
QString codecSummary(const FormatPresetExtended& c, const Translate& tr);

// Four columns from 650 wide, else two.
int gridColumns(double width, int count);

} // namespace AdvancedDefaultsRules
} // namespace korvel
