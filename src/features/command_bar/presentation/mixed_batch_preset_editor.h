#pragma once

#include "features/settings/domain/format_preset.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// The editors of a mixed batch's own preset: each works on a copy and
// answers the edited copy, or none when closed without Done.
class MixedBatchPresetEditor {
public:
    virtual ~MixedBatchPresetEditor() = default;

    // The batch download options: video or audio, container and quality.
    virtual QCoro::Task<std::optional<FormatPresetExtended>> editOptions(FormatPresetExtended preset) = 0;
    // The advanced download defaults.
    virtual QCoro::Task<std::optional<FormatPresetExtended>>
    editAdvancedOptions(FormatPresetExtended preset) = 0;
};

} // namespace korvel
