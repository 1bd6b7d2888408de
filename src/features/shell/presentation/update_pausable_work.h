#pragma once

#include "core/services/work_admission/recovery_scope.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/source_execution/domain/source_execution_control.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// The work an update install pauses and later resumes: the downloads and
// the source executions.
class UpdatePausableWork {
public:
    virtual ~UpdatePausableWork() = default;

    // The running downloads that can be paused for an install.
    virtual QList<qint64> pausableDownloadIds() = 0;
    // The ids whose pause was accepted.
    virtual QCoro::Task<QSet<qint64>> pauseDownloads(QList<qint64> ids) = 0;
    // True when resumed; the scope lets the resume pass while a required
    // update holds other work back.
    virtual QCoro::Task<bool> resumeDownload(qint64 id, RecoveryScope scope) = 0;
    // None when the row is gone.
    virtual QCoro::Task<std::optional<DownloadStatus>> downloadStatus(qint64 id) = 0;
    // The download queue looks for work again.
    virtual void wakeDownloadQueue() = 0;
    // Source executions set to run whose downloads still run.
    virtual QCoro::Task<QSet<QString>> activeExecutionIds() = 0;
    // True when the execution moved; one cancelled meanwhile does not.
    virtual QCoro::Task<bool> setExecutionControlIntent(QString executionId, SourceExecutionControlIntent intent) = 0;
};

} // namespace korvel
