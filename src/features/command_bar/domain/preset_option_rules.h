#pragma once

#include "features/command_bar/domain/command_bar_rules.h"
#include "features/settings/domain/format_preset.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace korvel {

// Value lists, labels and widths of the controls that edit a download
// configuration in the header's automation row and the preset pickers.
namespace PresetOptionRules {

inline const QString kPlatformPrefix = QStringLiteral("platform:");

QList<int> videoQualityValues(int current);
// "1080p", or the short best label for 0.
QString videoQualityLabel(int height, const Translate& tr);
QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr);
// "platform:<target>" while a playback target is set, else the container.
QString formatChoice(const FormatPresetExtended& config);
QStringList formatValues(const FormatPresetExtended& config);
QString formatLabel(const QString& choice, const Translate& tr);

enum class InlineMode { largeText, compact, wide };
InlineMode inlineMode(bool largeText, double availableWidth);

struct InlineTextWidths {
    double media = 0;
    double format = 0;
    double quality = 0;
    double location = 0;
};
struct InlineWidths {
    double media = 0;
    double format = 0;
    double quality = 0;
    double location = 0;
    double advanced = 40;
};
double inlineControlWidth(double textWidth, double extra, double maximum, double minimum);
InlineWidths inlineWidths(InlineMode mode, double availableWidth, const InlineTextWidths& text);

// One entry of the format or quality picker.
struct PickerOption {
    QVariant value;
    QString label;
    QString description;
    QString icon;
    QString badge;
    bool warning = false;
};

QList<PickerOption> formatPickerOptions(const FormatPresetExtended& config, const Translate& tr);
QVariant formatPickerSelection(const FormatPresetExtended& config);
QList<PickerOption> qualityPickerOptions(const FormatPresetExtended& config, const Translate& tr);
QVariant qualityPickerSelection(const FormatPresetExtended& config, bool manualMode);

// Audio choices travel through QML as "intent:bitrate" texts.
QString audioChoiceKey(const AudioQualityChoice& choice);
std::optional<AudioQualityChoice> audioChoiceFromKey(const QString& key);

// The quality picker's distances to the window edges and its height limit.
struct QualityPickerFrame {
    double horizontalInset = 0;
    double verticalInset = 0;
    double maxHeight = 0;
    double maxWidth = 480;
};
QualityPickerFrame qualityPickerFrame(double windowWidth, double windowHeight);

enum class QualityBadge { none, help, recommended, resolutionTag };
QualityBadge qualityBadge(const QVariant& value, const QString& badgeText);

} // namespace PresetOptionRules
} // namespace korvel
