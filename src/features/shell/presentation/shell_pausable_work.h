#pragma once

#include "features/shell/presentation/update_pausable_work.h"

#include <memory>

namespace korvel {

class DownloadQueueStore;
class DownloadsNotifier;
class SourceExecutionControls;

// The process's work as the update install pauses it: the downloads state
// and its stored rows, and the durable source executions.
class ShellPausableWork final : public UpdatePausableWork {
public:
    ShellPausableWork(std::shared_ptr<DownloadsNotifier> downloads, std::shared_ptr<DownloadQueueStore> repository,
                      std::shared_ptr<SourceExecutionControls> executions);

    QList<qint64> pausableDownloadIds() override;
    QCoro::Task<QSet<qint64>> pauseDownloads(QList<qint64> ids) override;
    QCoro::Task<bool> resumeDownload(qint64 id, RecoveryScope scope) override;
    QCoro::Task<std::optional<DownloadStatus>> downloadStatus(qint64 id) override;
    void wakeDownloadQueue() override;
    QCoro::Task<QSet<QString>> activeExecutionIds() override;
    QCoro::Task<bool> setExecutionControlIntent(QString executionId, SourceExecutionControlIntent intent) override;

private:
    std::weak_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<DownloadQueueStore> m_repository;
    std::weak_ptr<SourceExecutionControls> m_executions;
};

} // namespace korvel
