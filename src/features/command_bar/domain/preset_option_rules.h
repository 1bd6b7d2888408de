#pragma once

#include "features/command_bar/domain/command_bar_rules.h"
#include "features/settings/domain/format_preset.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <array>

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
// The weights of media, format, quality and location in a flex row.
inline constexpr std::array<double, 4> kInlineFlex{38, 40, 40, 48};
// A wide flex row: the four controls share what the advanced control and
// four 8 px gaps leave of the width.
InlineWidths flexInlineWidths(double availableWidth);
// Between the controls and between their runs.
double inlineGap(InlineMode mode, bool flexRow);

// A caption before a control's value: caption, an 8 px gap, the value and
// the control's reserve must fit in the control's width.
struct SupportingLabelEntry {
    double room = 0;
    double reserve = 0;
    double captionWidth = 0;
    double valueWidth = 0;
};
// The reserves of media, format, quality and location.
inline constexpr std::array<double, 4> kSupportingLabelReserve{40, 40, 40, 38};
// One entry that does not fit hides every caption.
bool supportingLabelsFit(const std::array<SupportingLabelEntry, 4>& entries);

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
