#pragma once

#include "core/utils/json.h"
#include "features/downloads/domain/extraction/ytdlp_records.h"

namespace korvel::ports {

// Reads yt-dlp's info JSON leniently: a field of the wrong type or out of
// range counts as absent. Throws FormatError when the value is not an object.
YtDlpVideoInfo parseYtDlpInfoJson(const Json& json);

} // namespace korvel::ports
