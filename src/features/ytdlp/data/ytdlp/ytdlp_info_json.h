#pragma once

#include "core/utils/json.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

namespace korvel {

// Reads yt-dlp's info JSON (a kept read or a fixture) leniently: a field of the wrong type or out of
// range counts as absent. Throws FormatError when the value is not an object.
YtDlpVideoInfo parseYtDlpInfoJson(const Json& json);

} // namespace korvel
