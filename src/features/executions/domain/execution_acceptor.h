#pragma once

#include "features/playlists/domain/playlist_execution_submission.h"
#include "features/source_browse/domain/source_browse_submission.h"

#include <QCoroTask>

namespace korvel {

// Where a sheet, a picker or the header hands a selection to become a
// durable execution; false when nothing was stored.
class ExecutionAcceptor {
public:
    virtual ~ExecutionAcceptor() = default;

    // False in a process without durable executions, whose URL field then
    // extracts playlists and header starts like single media and opens no
    // source picker.
    virtual bool storesExecutions() const { return true; }

    virtual QCoro::Task<bool> acceptPlaylistExecution(PlaylistExecutionSubmission submission) = 0;
    // The source dialogs empty the URL field on acceptance; the header keeps
    // it (`clearInputOnAccept` false).
    virtual QCoro::Task<bool> acceptSourceBrowseExecution(SourceBrowseDownloadSubmission submission,
                                                          bool clearInputOnAccept) = 0;
};

} // namespace korvel
