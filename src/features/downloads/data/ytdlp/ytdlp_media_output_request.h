#pragma once

#include "features/downloads/data/media_output/media_output_service.h"

namespace korvel {

struct YtDlpDownloadOptions;

// What the media output step is asked to make of yt-dlp's finished file: the
// container the run asked for (an audio format when audio was extracted),
// else whatever yt-dlp produced; the source is kept when it already fits.
MediaOutputProcessRequest mediaOutputRequestFor(const YtDlpDownloadOptions& options);

} // namespace korvel
