#pragma once

#include "features/downloads/domain/orchestration_control/startup_recovery.h"

namespace korvel {

// What start-up recovery finds in a yt-dlp workspace: the partial media a
// new run continues from, and the state of an interrupted conversion. The
// YouTube promotion receipts and recovery checkpoints are not written yet,
// so none are read.
class WorkspaceStartupCheckpoints final : public UnrecordedYouTubeCheckpoints {
public:
    QCoro::Task<bool> hasWorkingMediaPartial(QString workspace) override;
    QCoro::Task<bool> hasMediaOutputCheckpoint(QString workspace) override;
};

} // namespace korvel
