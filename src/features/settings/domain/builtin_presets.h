#pragma once

#include "features/settings/domain/format_preset.h"

namespace korvel {

inline const QString defaultPresetId = QStringLiteral("1080p_mp4");

// The six built-in presets, fresh records on every call.
QList<FormatPresetExtended> canonicalBuiltinPresets();
// The built-in "1080p_mp4".
FormatPresetExtended defaultBuiltinPreset();
// The first preset with the id, else the list's default, else the built-in default.
FormatPresetExtended findPresetOrDefault(const QList<FormatPresetExtended>& presets, const QString& id);

} // namespace korvel
