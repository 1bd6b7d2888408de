#pragma once

#include "features/download_runtime/data/orchestration_control/startup_recovery.h"

namespace korvel {

class FileIntegrityService;

// What start-up recovery finds in a yt-dlp workspace: an interrupted YouTube
// promotion, the YouTube recovery checkpoint of an interrupted transfer, the
// partial media a new run continues from, and the state of an interrupted
// conversion.
class WorkspaceStartupCheckpoints final : public YouTubeStartupCheckpoints {
public:
    // `integrity` verifies a promoted output; without it every output passes.
    explicit WorkspaceStartupCheckpoints(std::shared_ptr<FileIntegrityService> integrity = {});

    bool hasPromotionReceipt(const QString& workspace) const override;
    QCoro::Task<std::optional<Promotion>> reconcilePromotion(QString workspace, qint64 downloadId,
                                                             QString saveFolder) override;
    QCoro::Task<Verdict> verifyPromotedOutput(QString outputPath, QString saveFolder) override;
    QCoro::Task<Checkpoint> reconcileCheckpoint(qint64 downloadId, std::optional<QString> workspace) override;
    QCoro::Task<bool> hasWorkingMediaPartial(QString workspace) override;
    QCoro::Task<bool> hasMediaOutputCheckpoint(QString workspace) override;
    QCoro::Task<bool> hasRecoverableTempDirectory(DownloadEntity row) override;

private:
    std::shared_ptr<FileIntegrityService> m_integrity;
};

} // namespace korvel
