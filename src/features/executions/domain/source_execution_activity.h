#pragma once

#include "core/database/app_database.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <exception>
#include <functional>
#include <optional>

namespace korvel {

// What start-up recovery changed; callers only wait for it.
struct SourceExecutionRecoveryResult {
    bool operator==(const SourceExecutionRecoveryResult&) const = default;
};

// Whether durable executions still have work, as one consistent reading.
struct SourceExecutionActivitySnapshot {
    qint64 activeExecutionCount = 0;
    // Active executions with an item that waits for its stream.
    qint64 waitingLiveExecutionCount = 0;
    // Those of the asked download ids that belong to an active execution.
    QSet<qint64> ownedActiveDownloadIds;
    bool operator==(const SourceExecutionActivitySnapshot&) const = default;
};

// What the shell reads and watches of the durable source executions to
// recover them at start-up, schedule their live probes and tell the tray
// how much work is left.
class SourceExecutionActivity {
public:
    virtual ~SourceExecutionActivity() = default;

    // At start-up, before this process claims anything: every owner on record
    // is a process that ended. Work it left half done goes back to be done
    // again, or to the user after the third abnormal end; one transaction.
    virtual QCoro::Task<SourceExecutionRecoveryResult> recoverAbandonedPreparation() = 0;
    virtual QCoro::Task<SourceExecutionActivitySnapshot>
    getActivitySnapshot(QSet<qint64> activeDownloadIds) = 0;
    virtual QCoro::Task<std::optional<QDateTime>> earliestNextLiveProbeAt() = 0;
    virtual AppDatabase::WatchHandle
    watchActiveExecutionCount(std::function<void(const qint64&)> onCount,
                              std::function<void(std::exception_ptr)> onError) = 0;
    // Emits on listen and after every change that may touch live-watch work.
    virtual AppDatabase::WatchHandle
    watchLiveWorkRevision(std::function<void(const qint64&)> onRevision,
                          std::function<void(std::exception_ptr)> onError) = 0;
};

} // namespace korvel
