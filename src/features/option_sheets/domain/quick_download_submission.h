#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/option_sheets/domain/preferences_overrides.h"
#include "features/option_sheets/domain/quick_download_sheet_state.h"

#include <variant>

namespace korvel::QuickDownloadSubmission {

// A submission the sheet refuses, with the warning it shows; the sheet stays open.
struct Refusal {
    QString warningKey;
    bool operator==(const Refusal&) const = default;
};

// The label texts the submission writes into an audio quality.
struct AudioLabels {
    QString bestAvailable;
    QString automatic;
    QString lossless;
};

// The download the sheet's choices and the panel's record ask for; only
// what differs from the settings at opening is set.
std::variant<DownloadConfig, Refusal> buildConfig(const QuickDownloadSheetState& state,
                                                 const std::optional<PreferencesOverrides>& overrides,
                                                 const AudioLabels& labels);

// The active preset's working configuration `current` with this choice
// made its default; the download's capped bitrate is not what is kept.
FormatPresetExtended rememberedPreset(const QuickDownloadSheetState& state, const FormatPresetExtended& current,
                                      const std::optional<PreferencesOverrides>& overrides,
                                      bool usesLibraryDestinations);

} // namespace korvel::QuickDownloadSubmission
