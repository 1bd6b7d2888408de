#pragma once

#include "features/command_bar/domain/command_bar_rules.h"
#include "features/settings/domain/format_preset.h"

#include <QList>
#include <QString>

namespace korvel {

// The choices and the one-line summary of the options a batch downloads
// with: media type, container or playback platform, and quality.
namespace BatchDownloadOptionsRules {

struct Choice {
    QString value;
    QString label;
    bool operator==(const Choice&) const = default;
};

// Containers of the preset's media type, then the playback platforms, then
// the current value when it is none of them.
QList<Choice> formatChoices(const FormatPresetExtended& preset, const Translate& tr);
// "platform:<name>" while a playback target is set, else the container.
QString currentFormatValue(const FormatPresetExtended& preset);

// The standard heights and the current one, from high to low, 0 (best) last.
QList<int> videoQualityValues(int current);
QString videoQualityLabel(int height, const Translate& tr);
QList<Choice> videoQualityChoices(const FormatPresetExtended& preset, const Translate& tr);
QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr);
QList<Choice> audioQualityChoices(const FormatPresetExtended& preset, const Translate& tr);
// The value of the quality field: a height, or an audio choice key.
QString currentQualityValue(const FormatPresetExtended& preset);

// "Video - MP4 - 1080p".
QString summary(const FormatPresetExtended& preset, const Translate& tr);

} // namespace BatchDownloadOptionsRules

inline QString batchDownloadOptionsSummary(const FormatPresetExtended& preset, const Translate& tr)
{
    return BatchDownloadOptionsRules::summary(preset, tr);
}

} // namespace korvel
