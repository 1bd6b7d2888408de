#pragma once

#include "features/playlists/domain/playlist_execution_submission.h"

#include <QCoroTask>

namespace korvel {

// Where the playlist sheet hands the execution its user chose.
class PlaylistSheetSubmission {
public:
    virtual ~PlaylistSheetSubmission() = default;
    // True when the execution was accepted and the sheet may close; an
    // error of the hand-over reaches the sheet.
    virtual QCoro::Task<bool> submit(PlaylistExecutionSubmission submission) = 0;
};

} // namespace korvel
