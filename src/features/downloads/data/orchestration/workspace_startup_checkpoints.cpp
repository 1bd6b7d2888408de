/*
 * Answers two start-up questions about a workspace folder by passing each to the checkpoint class
 * that knows the state on disk. Nothing is cached here, so each call asks again.
 */
#include "features/downloads/data/orchestration/workspace_startup_checkpoints.h"

#include "features/downloads/data/media_output/media_output_checkpoint.h"
#include "features/downloads/data/recovery/youtube_recovery_checkpoint.h"

namespace korvel {

QCoro::Task<bool> WorkspaceStartupCheckpoints::hasWorkingMediaPartial(QString workspace) {
    auto looking = YouTubeRecoveryCheckpoint::hasWorkingMediaPartial(std::move(workspace));
    co_return co_await std::move(looking);
}

QCoro::Task<bool> WorkspaceStartupCheckpoints::hasMediaOutputCheckpoint(QString workspace) {
    auto looking = MediaOutputCheckpoint::hasState(std::move(workspace));
    co_return co_await std::move(looking);
}

} // namespace korvel
