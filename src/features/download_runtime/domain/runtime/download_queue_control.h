#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/user_text.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace korvel {

// The download queue as the downloads list drives it: its passes, the holds
// on its automatic dispatch, the resumes and retries parked for a slot, the
// rows asked to start as soon as one frees and why queued starts failed.
class DownloadQueueControl : public QObject {
    Q_OBJECT

public:
    // A one-shot resume or retry parked until a slot frees.
    using Replay = std::function<QCoro::Task<bool>()>;

    using QObject::QObject;

    // A download that a running recovery lets through counts the gate as
    // open while only a required update holds it.
    virtual bool gateClosed(std::optional<qint64> recoveringId = std::nullopt) const = 0;

    // One pass now, detached; a pass asked for while one runs follows it.
    virtual void runPass() = 0;
    virtual QCoro::Task<> process() = 0;
    // One pass after the delay; a later kick replaces an earlier one.
    virtual void kick(Microseconds delay) = 0;

    // Batch operations hold automatic dispatch; the last end runs a pass.
    virtual void beginAutomaticDispatchHold() = 0;
    virtual void endAutomaticDispatchHold() = 0;

    // Parks a replay for the row's current status; a pass runs it when a
    // slot frees, or drops it when the row's status changed.
    virtual void park(qint64 id, DownloadStatus status, Replay replay) = 0;
    virtual bool isParked(qint64 id) const = 0;
    virtual std::optional<DownloadStatus> parkedStatus(qint64 id) const = 0;
    virtual bool anyParked() const = 0;
    // A parked replay of the row is running.
    virtual bool isReplaying(qint64 id) const = 0;

    // Starts a queued row as soon as a slot frees, ahead of automatic order.
    virtual void startWhenSlotFree(qint64 id) = 0;
    virtual void forgetStartRequest(qint64 id) = 0;

    virtual std::optional<UserText> queuedStartError(qint64 id) const = 0;
    virtual void clearQueuedStartError(qint64 id) = 0;

    // Whether any per-row book is held, so following the table needs its index.
    virtual bool holdsRows() const = 0;
    // Start requests of rows no longer queued or pending, and parked replays
    // of rows whose status changed, are dropped.
    virtual void followStatuses(const QHash<qint64, DownloadStatus>& statusById) = 0;
    // The start errors of rows that left the table are forgotten.
    virtual void forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) = 0;

    // Starts one queued row: through slot admission when a limit is given,
    // held by the automatic generation when one is given. A failure is
    // kept as the row's queued start error.
    virtual QCoro::Task<bool> startQueued(DownloadEntity row, std::optional<quint64> automaticGeneration,
                                          bool exposeNetworkError, std::optional<int> maxConcurrentForAdmission,
                                          std::optional<qint64> maxSpeedBytes = std::nullopt) = 0;
    // Wi-Fi-only mode; `reason` names the start in the log.
    virtual QCoro::Task<bool> networkAllowsDispatch(QString reason, bool exposeError) = 0;

Q_SIGNALS:
    // The ids whose parked replay waits for a slot.
    void waitingForSlotChanged(const QSet<qint64>& ids);
};

} // namespace korvel
