#pragma once

#include "core/services/session/session_record.h"
#include "features/crash_signals/domain/download_status_rows.h"

namespace korvel {

// What the session record says this run is doing, the first that holds:
// a download being post-processed, a conversion job running, a download
// downloading, media on a playback surface; idle otherwise.
SessionActivity sessionActivityOf(const QList<DownloadStatusRow>& rows, bool converting, bool playing);

} // namespace korvel
