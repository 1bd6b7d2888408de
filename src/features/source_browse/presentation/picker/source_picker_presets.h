#pragma once

#include "features/settings/domain/format_preset.h"

#include <QList>

namespace korvel {

// The format presets the picker offers for its download.
class SourcePickerPresets {
public:
    virtual ~SourcePickerPresets() = default;

    // The active preset's configuration, read as the picker opens.
    virtual FormatPresetExtended active() const = 0;
    // The presets to choose from, read at every look.
    virtual QList<FormatPresetExtended> available() const = 0;
};

} // namespace korvel
