#pragma once

#include "features/settings/domain/format_preset.h"

#include <QString>
#include <memory>

namespace korvel {

class BatchDraftSessionController;

// What the mixed batch import dialog hands to the batch flow on Start.
struct MixedBatchDownloadSubmission {
    // A detached copy of the dialog's draft, closed by the dialog afterwards.
    std::shared_ptr<BatchDraftSessionController> draft;
    FormatPresetExtended preset;
    QString destinationPath;
    // A folder on the computer outside the library was chosen.
    bool usesComputerFolder = false;
};

struct MixedBatchAcceptanceResult {
    bool accepted = false;
};

} // namespace korvel
