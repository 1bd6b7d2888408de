/*
 * Copies what a start request already knows into a fresh row in one plain pass, so that a route
 * can set or replace fields before it stores the row.
 */
#include "features/download_runtime/data/orchestration/requested_row.h"

namespace korvel {

NewDownload requestedRow(const StartDownloadRequest& request) {
    NewDownload row;
    row.url = request.videoInfo.url;
    row.savePath = request.savePath;
    row.platform = name(request.sitePlatform());
    row.title = request.videoInfo.title;
    row.thumbnail = request.videoInfo.thumbnail;
    row.uploader = request.videoInfo.uploader;
    // An uploader that is present but empty still counts, so the author's name does not replace
    // it.
    if (!row.uploader && request.videoInfo.author) {
        row.uploader = request.videoInfo.author->username;
    }
    row.browserIntentId = request.browserIntentId;
    row.vaultReservationId = request.vaultReservationId;
    row.sourceIdentity = request.sourceIdentity;
    row.libraryFiling = request.libraryFiling;
    row.playlistPlacement = request.playlistPlacement;
    return row;
}

} // namespace korvel
