#pragma once

#include "features/downloads/data/ytdlp/ytdlp_collaborators.h"

namespace korvel {

// The YouTube recovery records of a workspace as the runs use them: an
// attempt that resumes a workspace whose receipt belongs to the download
// starts from the checkpoint its last recorded attempt kept.
class YouTubeRecoveryRecords final : public YtDlpRecoveryRecords {
public:
    // Throws YtDlpException "The saved YouTube recovery state could not be
    // validated." when the kept checkpoint cannot be put back.
    QCoro::Task<> attemptStarting(qint64 downloadId, QString workspace) override;
};

} // namespace korvel
