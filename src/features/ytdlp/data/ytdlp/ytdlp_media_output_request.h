#pragma once

#include "features/media_output/domain/media_output_request.h"

namespace korvel {

struct YtDlpDownloadOptions;

// What the media output step is asked to make of yt-dlp's finished file: the
// container the run asked for (an audio format when audio was extracted),
// else whatever yt-dlp produced; the source is kept when it already fits.
MediaOutputRequest mediaOutputRequestFor(const YtDlpDownloadOptions& options);

} // namespace korvel
