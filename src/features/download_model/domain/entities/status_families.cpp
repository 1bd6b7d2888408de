/*
 * Sorts a DownloadStatus into groups that nest: isUnderway builds on occupiesSlot, which builds on
 * isPostProcessing, so a status added to the innermost switch also occupies a slot and counts as
 * underway. isTerminal shares no status with them.
 */
#include "features/download_model/domain/entities/status_families.h"

namespace korvel::DownloadStatusFamily {

bool isPostProcessing(DownloadStatus status) {
    switch (status) {
    case DownloadStatus::postProcessing:
    case DownloadStatus::merging:
    case DownloadStatus::remuxing:
    case DownloadStatus::converting:
        return true;
    default:
        return false;
    }
}

bool occupiesSlot(DownloadStatus status) {
    return status == DownloadStatus::downloading || isPostProcessing(status);
}

bool isUnderway(DownloadStatus status) {
    return status == DownloadStatus::paused || occupiesSlot(status);
}

bool isTerminal(DownloadStatus status) {
    return status == DownloadStatus::completed || status == DownloadStatus::failed ||
           status == DownloadStatus::cancelled;
}

} // namespace korvel::DownloadStatusFamily
