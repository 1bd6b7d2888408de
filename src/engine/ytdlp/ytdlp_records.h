/*
 * Gives the yt-dlp records their C++ shape by expanding shared field macros, so a field is added
 * or changed in the macro and not here. The macro arguments choose the string, optional-text and
 * list types. YtFormat, YtSubtitle and YtChapter come before YtVideoInfo because its macro takes
 * them as arguments.
 */
#pragma once

#include "engine/wire/ytdlp_record_fields.h"
#include "engine/ytdlp_progress/ytdlp_progress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::engine {

using OptText = std::optional<std::string>;

struct YtFormat {
    KORVEL_YTDLP_FORMAT_FIELDS(std::string, OptText)
};

struct YtSubtitle {
    KORVEL_YTDLP_SUBTITLE_FIELDS(std::string, OptText)
};

struct YtChapter {
    KORVEL_YTDLP_CHAPTER_FIELDS(std::string)
};

struct YtVideoInfo {
    KORVEL_YTDLP_VIDEO_INFO_FIELDS(std::string, OptText, std::vector, YtFormat, YtSubtitle, YtChapter)
};

struct YtPlaylistInfo {
    KORVEL_YTDLP_PLAYLIST_INFO_FIELDS(std::string, OptText)
};

struct YtChannelInfo {
    KORVEL_YTDLP_CHANNEL_INFO_FIELDS(std::string, OptText)
};

struct YtPlaylistVideo {
    KORVEL_YTDLP_PLAYLIST_VIDEO_FIELDS(std::string, OptText)
};

struct YtSearchResult {
    KORVEL_YTDLP_SEARCH_RESULT_FIELDS(std::string, OptText)
};

} // namespace korvel::engine
