#pragma once

#include "features/settings/domain/active_preset_state.h"
#include "features/source_browse/domain/source_browse_submission.h"
#include "features/download_model/domain/entities/source_input_hint.h"

namespace korvel {

// A single media link in automatic mode as a one-item source execution; none
// in manual mode or for any other input. `link` comes normalised, with the
// hint its classification gave.
std::optional<SourceBrowseDownloadSubmission>
heroAutoStartSubmission(const QString& link, const SourceInputHint& hint, const QString& downloadPath,
                        const ActivePresetState& activePreset, TikTokDownloadOptions tiktokOptions = {});

// The 11-character id of a URL whose classification found YouTube, else none.
std::optional<QString> youTubeVideoIdForUrl(const QString& url, VideoPlatform platform);

} // namespace korvel
