#pragma once

#include <QString>
#include <optional>

namespace korvel {

// What an HLS recording left in a yt-dlp workspace. A live recording is
// written by ffmpeg as MPEG-TS into "<name>.part"; yt-dlp's own HLS
// transfer keeps fragments beside a ".ytdl" state file that lets a new
// process continue them. File-system reads; call them off the event loop.
namespace YtDlpLivePartials {

// The largest non-empty ".part" file of the folder holding MPEG-TS packets.
std::optional<QString> largestHlsPartial(const QString& folder);

// The folder exists and holds captured HLS media.
bool hasSavableLiveRecording(const QString& folder);

// The folder holds HLS media (a stream partial or fragments) but no state a
// new yt-dlp process could continue from.
bool hasOrphanedHlsPartial(const QString& folder);

} // namespace YtDlpLivePartials

} // namespace korvel
