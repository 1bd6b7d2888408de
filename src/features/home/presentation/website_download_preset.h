#pragma once

#include "core/services/uri_scheme/website_download_deep_link.h"
#include "features/settings/presentation/active_preset_controller.h"

#include <optional>

namespace korvel {

// The preset a website link downloads with: none keeps the active preset;
// a quality the link names becomes a copy of the working preset limited to
// it; a quality we cannot read keeps the preset and asks by hand.
std::optional<ActivePresetState> websiteDownloadPresetOverride(const ActivePresetState& active,
                                                               const WebsiteDownloadQuality& quality);

} // namespace korvel
