#pragma once

#include "features/download_model/domain/entities/download_status.h"

namespace korvel::DownloadStatusFamily {

// Statuses that hold one of the parallel download slots.
bool occupiesSlot(DownloadStatus status);
// postProcessing, merging, remuxing and converting.
bool isPostProcessing(DownloadStatus status);
// A slot's statuses or paused: a run is underway and holds the row's files.
bool isUnderway(DownloadStatus status);
// completed, failed and cancelled.
bool isTerminal(DownloadStatus status);

} // namespace korvel::DownloadStatusFamily
