#pragma once

#include "engine/ytdlp_progress/ytdlp_progress.h"

#include <optional>
#include <string_view>
#include <vector>

namespace korvel::engine {

// Arguments that make yt-dlp print one machine-readable line per progress
// step; parseProgressLine reads exactly these lines:
//   "[korvel-progress]" status "|" downloaded "|" total "|" estimate "|" speed "|" eta
//   "[korvel-postprocess]" postprocessor "|" status
// where absent numbers come as "NA" (yt-dlp's text for a missing field).
// yt-dlp's own "[download]  42.0% of ..." lines are read too, for runs
// started without these arguments.
const std::vector<std::string_view>& progressTemplateArguments();

std::optional<YtProgress> parseProgressLine(std::string_view line);

} // namespace korvel::engine
