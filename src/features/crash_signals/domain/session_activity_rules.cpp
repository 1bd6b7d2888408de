/*
 * Reduces the download rows and two flags to one activity in a single pass, the strongest claim
 * winning.
 */
#include "features/crash_signals/domain/session_activity_rules.h"

namespace korvel {

SessionActivity sessionActivityOf(const QList<DownloadStatusRow>& rows, bool converting, bool playing) {
    bool downloading = false;
    for (const DownloadStatusRow& row : rows) {
        switch (row.status) {
        case DownloadStatus::postProcessing:
        case DownloadStatus::merging:
        case DownloadStatus::remuxing:
        case DownloadStatus::converting:
            return SessionActivity::postProcessing;
        case DownloadStatus::downloading:
            // Only noted, since a later row may outrank it: rows downloading then merging give
            // postProcessing, and so does downloading with `converting` set if any row is merging.
            downloading = true;
            break;
        default:
            break;
        }
    }
    if (converting)
        return SessionActivity::converting;
    if (downloading)
        return SessionActivity::downloading;
    return playing ? SessionActivity::playing : SessionActivity::idle;
}

} // namespace korvel
