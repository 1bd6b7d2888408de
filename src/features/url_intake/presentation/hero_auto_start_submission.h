#pragma once

#include "features/settings/domain/active_preset_state.h"
#include "features/source_browse/domain/source_browse_submission.h"
#include "features/url_intake/domain/url_classifier_service.h"

namespace korvel {

// A single media URL in automatic mode as a one-item source execution; none
// in manual mode or for any other input.
std::optional<SourceBrowseDownloadSubmission>
heroAutoStartSubmission(const UrlClassifierService& classifier, const QString& downloadPath, const QString& text,
                        const ActivePresetState& activePreset, TikTokDownloadOptions tiktokOptions = {});

// The 11-character id of a YouTube video URL, else none.
std::optional<QString> youTubeVideoIdForUrl(const QString& url);

} // namespace korvel
