#pragma once

#include "features/media_output/domain/media_output_request.h"

namespace korvel {

struct YtDlpDownloadOptions;

// What the media output step is asked to make of yt-dlp's finished file: the
// container the run asked for (an audio format when audio was extracted),
// else whatever yt-dlp produced; the source is kept when it already fits.
MediaOutputRequest mediaOutputRequestFor(const YtDlpDownloadOptions& options);

struct YtDlpDownloadRequest;

// The length the finished file must play: the extraction's, when the run
// asks for the whole media; none when it asks for sections, removes
// sponsored parts, splits chapters, records a live stream from its start or
// hands the post-processors arguments of the user's own.
std::optional<double> wholeMediaSeconds(const YtDlpDownloadRequest& request);

} // namespace korvel
