#pragma once

#include "core/errors/app_exception.h"
#include "core/services/work_admission/process_admission_lease.h"
#include "core/services/work_admission/recovery_scope.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class PendingLease;
class ProcessCancellation;

// The one gate of the process that admits work starting child processes or
// writing media output: work leases, output permits (a few heavy writers, in
// strict arrival order, at most one of them a download's output), the
// exclusive install lease and the quit lease. Everything runs on the UI loop.
class ProcessWorkAdmissionGate final : public QObject {
    Q_OBJECT
public:
    explicit ProcessWorkAdmissionGate(QObject* parent = nullptr);
    ~ProcessWorkAdmissionGate() override;

    // A work lease, or none while the gate is closed. While an update is
    // required only downloads inside a recovery that is running pass.
    AdmissionLease tryAcquireWork(std::optional<qint64> resumingDownloadId = {});
    // Whether a running recovery lets this download pass a required update's hold.
    bool isRecovering(std::optional<qint64> downloadId) const;

    // Runs the action under a work lease, released whatever the action does;
    // fails with ProcessWorkAdmissionClosed when no lease is granted.
    template <class T> QCoro::Task<T> runWithWorkAdmission(std::function<QCoro::Task<T>()> action);

    // Runs the action with a scope that lets the given downloads pass the
    // update-required hold; the scope is emptied when the action ends.
    template <class T>
    QCoro::Task<T> recoverDownloads(QSet<qint64> downloadIds, std::function<QCoro::Task<T>(RecoveryScope)> action);

    // One of the output slots, granted first come, first served. Fails with
    // ProcessCancelledException when `cancelled` completes while the request
    // waits, and with ProcessWorkAdmissionClosed when the gate refuses it.
    QCoro::Task<AdmissionLease> acquireOutputPermit(std::shared_ptr<ProcessCancellation> cancelled,
                                                    bool downloadOutput,
                                                    std::optional<qint64> resumingDownloadId = {});
    // A work lease for an output step that needs no slot (a copy or remux).
    AdmissionLease acquireLightOutput();

    bool hasQueuedOutput(qint64 downloadId) const;
    void setOutputCapacity(int n);
    int outputCapacity() const { return m_outputCapacity; }

    // Keeps a writer's lease (and its disk reservation) until the writer is
    // known to have settled.
    void retainUnsettledOutput(const QString& writerKey, AdmissionLease lease,
                               std::function<void()> releaseReservation = {});
    void releaseSettledOutput(const QString& writerKey);

    AdmissionLease tryAcquireInstall();
    AdmissionLease tryAcquireQuit();
    void setUpdateRequired(bool required);
    void dispose();

    bool installLeaseHeld() const { return m_installLeaseHeld; }
    bool quitLeaseHeld() const { return m_quitLeaseHeld; }
    bool updateRequired() const { return m_updateRequired; }
    int workLeaseCount() const { return m_workLeaseCount; }
    // Downloads whose output permit requests wait, for the downloads list.
    const QSet<qint64>& waitingOutputDownloadIds() const { return m_waitingOutputDownloadIds; }

Q_SIGNALS:
    // The gate re-opened or the update-required flag changed: listeners
    // re-check whether they may start work.
    void changed();
    void waitingOutputDownloadIdsChanged(const QSet<qint64>& downloadIds);

private:
    void endRecovery(RecoveryScope scope);
    struct OutputPermitRequest {
        bool downloadOutput = false;
        std::optional<qint64> resumingDownloadId;
        std::shared_ptr<PendingLease> result;
    };

    bool closedForWork() const { return m_installLeaseHeld || m_quitLeaseHeld; }
    AdmissionLease grantWorkLease();
    void cancelRequest(const std::shared_ptr<PendingLease>& result);
    void drain();
    void admit();
    void publish();

    int m_workLeaseCount = 0;
    bool m_installLeaseHeld = false;
    bool m_quitLeaseHeld = false;
    bool m_updateRequired = false;
    std::vector<RecoveryScope> m_recoveries;
    std::deque<OutputPermitRequest> m_outputWaiters;
    int m_outputCapacity = 1;
    int m_activeOutputPermits = 0;
    int m_activeDownloadOutputs = 0;
    // State: a disposed gate refuses every lease and waiter.
    bool m_disposed = false;
    QHash<QString, std::function<void()>> m_unsettledOutputs;
    QSet<qint64> m_waitingOutputDownloadIds;
};

namespace detail {
// The error with which the gate refuses work.
std::exception_ptr admissionClosed();
} // namespace detail

template <class T>
QCoro::Task<T> ProcessWorkAdmissionGate::runWithWorkAdmission(std::function<QCoro::Task<T>()> action)
{
    AdmissionLease lease = tryAcquireWork();
    if (!lease)
        std::rethrow_exception(detail::admissionClosed());
    // The lease releases itself when this frame ends, on success or failure.
    auto task = action();
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

template <class T>
QCoro::Task<T> ProcessWorkAdmissionGate::recoverDownloads(QSet<qint64> downloadIds,
                                                          std::function<QCoro::Task<T>(RecoveryScope)> action)
{
    RecoveryScope scope(std::move(downloadIds));
    // The layers below ask the gate by download id alone, so it knows the
    // scope for as long as the action runs.
    m_recoveries.push_back(scope);
    struct ClearOnExit {
        ProcessWorkAdmissionGate* gate;
        RecoveryScope scope;
        ~ClearOnExit() { gate->endRecovery(scope); }
    } clearOnExit{this, scope};
    auto task = action(scope);
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

} // namespace korvel
