#pragma once

#include "features/settings/domain/format_preset.h"

#include <QString>

namespace korvel {

struct SettingsState;

// What a configuration falls back to while its container is automatic.
struct PresetDisplayDefaults {
    QString containerFormat;
    int maxResolution = 0;

    static PresetDisplayDefaults fromSettings(const SettingsState& settings);
};

// The label rules of a download configuration, shared by the preset chip,
// its popover, the header's automation row and the capture popup.
namespace PresetDisplay {
QString playbackTargetName(PlaybackPlatformTarget target);
QString chipLabel(const FormatPresetExtended& config, const QString& autoLabel, const QString& bestLabel,
                  const PresetDisplayDefaults& defaults);
QString popoverFormat(const FormatPresetExtended& config, const PresetDisplayDefaults& defaults,
                      const std::optional<QString>& autoLabel = std::nullopt);
QString popoverQuality(const FormatPresetExtended& config, const QString& autoLabel, const QString& bestLabel,
                       const PresetDisplayDefaults& defaults);
QString popoverSaveLocation(const QString& path);
} // namespace PresetDisplay

} // namespace korvel
