/*
 * Returns a copy of the request, with the given snapshot put in only where none was set.
 */
#include "features/capture/domain/capture_download_request.h"

namespace korvel {

CaptureDownloadRequest CaptureDownloadRequest::withPresetSnapshot(CapturePresetSnapshot snapshot) const
{
    CaptureDownloadRequest copy = *this;
    if (!copy.presetSnapshot)
        copy.presetSnapshot = std::move(snapshot);
    return copy;
}

} // namespace korvel
