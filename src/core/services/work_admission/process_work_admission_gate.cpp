#include "core/services/work_admission/process_work_admission_gate.h"

#include "core/services/work_admission/pending_lease.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"

#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace korvel {

std::exception_ptr detail::admissionClosed()
{
    return std::make_exception_ptr(ProcessWorkAdmissionClosed(QString::fromLatin1(kHeldForUpdateCode)));
}

ProcessWorkAdmissionGate::ProcessWorkAdmissionGate(QObject* parent)
    : QObject(parent)
{
}

ProcessWorkAdmissionGate::~ProcessWorkAdmissionGate()
{
    dispose();
}

AdmissionLease ProcessWorkAdmissionGate::grantWorkLease()
{
    ++m_workLeaseCount;
    const Lifetime life(this);
    return std::make_shared<ProcessAdmissionLease>([this, life] {
        if (life)
            --m_workLeaseCount;
    });
}

AdmissionLease ProcessWorkAdmissionGate::tryAcquireWork(std::optional<qint64> resumingDownloadId)
{
    if (m_updateRequired && !isRecovering(resumingDownloadId))
        return nullptr;
    if (closedForWork())
        return nullptr;
    return grantWorkLease();
}

bool ProcessWorkAdmissionGate::isRecovering(std::optional<qint64> downloadId) const
{
    return std::any_of(m_recoveries.cbegin(), m_recoveries.cend(),
                       [&downloadId](const RecoveryScope& scope) { return scope.contains(downloadId); });
}

void ProcessWorkAdmissionGate::endRecovery(RecoveryScope scope)
{
    scope.clear();
    std::erase_if(m_recoveries, [](const RecoveryScope& recovery) { return recovery.isEmpty(); });
}

QCoro::Task<AdmissionLease> ProcessWorkAdmissionGate::acquireOutputPermit(
    std::shared_ptr<ProcessCancellation> cancelled, bool downloadOutput, std::optional<qint64> resumingDownloadId)
{
    if (m_updateRequired && !downloadOutput)
        std::rethrow_exception(detail::admissionClosed());
    auto result = std::make_shared<PendingLease>();
    m_outputWaiters.push_back({downloadOutput, resumingDownloadId, result});
    if (cancelled) {
        std::weak_ptr<PendingLease> weak = result;
        auto onCancel = [this, weak] {
            if (auto pending = weak.lock())
                cancelRequest(pending);
        };
        if (cancelled->isCompleted())
            onCancel();
        else
            connect(cancelled.get(), &ProcessCancellation::completed, this, onCancel);
    }
    drain();
    co_return co_await *result;
}

void ProcessWorkAdmissionGate::cancelRequest(const std::shared_ptr<PendingLease>& result)
{
    if (!result->isPending())
        return;
    const auto it = std::find_if(m_outputWaiters.begin(), m_outputWaiters.end(),
                                 [&](const OutputPermitRequest& request) { return request.result == result; });
    if (it != m_outputWaiters.end())
        m_outputWaiters.erase(it);
    result->refuse(std::make_exception_ptr(ProcessCancelledException()));
    drain();
}

AdmissionLease ProcessWorkAdmissionGate::acquireLightOutput()
{
    if (m_disposed || closedForWork())
        std::rethrow_exception(detail::admissionClosed());
    return grantWorkLease();
}

bool ProcessWorkAdmissionGate::hasQueuedOutput(qint64 downloadId) const
{
    return std::any_of(m_outputWaiters.begin(), m_outputWaiters.end(),
                       [&](const OutputPermitRequest& request) { return request.resumingDownloadId == downloadId; });
}

void ProcessWorkAdmissionGate::setOutputCapacity(int n)
{
    m_outputCapacity = std::clamp(n, 1, 4);
    drain();
}

void ProcessWorkAdmissionGate::drain()
{
    admit();
    if (!m_disposed)
        publish();
}

void ProcessWorkAdmissionGate::admit()
{
    while (!m_outputWaiters.empty()) {
        OutputPermitRequest& head = m_outputWaiters.front();
        if (m_disposed || m_installLeaseHeld) {
            const auto refused = head.result;
            m_outputWaiters.pop_front();
            refused->refuse(detail::admissionClosed());
            continue;
        }
        if (m_quitLeaseHeld || m_activeOutputPermits >= m_outputCapacity)
            return;
        // Head-of-line blocking keeps strict arrival order.
        if (head.downloadOutput && m_activeDownloadOutputs >= 1)
            return;
        const OutputPermitRequest request = std::move(head);
        m_outputWaiters.pop_front();
        AdmissionLease work = grantWorkLease();
        ++m_activeOutputPermits;
        if (request.downloadOutput)
            ++m_activeDownloadOutputs;
        const Lifetime life(this);
        const bool downloadOutput = request.downloadOutput;
        request.result->grant(std::make_shared<ProcessAdmissionLease>([this, life, work, downloadOutput] {
            work->release();
            if (!life)
                return;
            --m_activeOutputPermits;
            if (downloadOutput)
                --m_activeDownloadOutputs;
            drain();
        }));
    }
}

void ProcessWorkAdmissionGate::publish()
{
    QSet<qint64> ids;
    for (const auto& request : m_outputWaiters) {
        if (request.resumingDownloadId)
            ids.insert(*request.resumingDownloadId);
    }
    if (ids == m_waitingOutputDownloadIds)
        return;
    m_waitingOutputDownloadIds = ids;
    Q_EMIT waitingOutputDownloadIdsChanged(m_waitingOutputDownloadIds);
}

void ProcessWorkAdmissionGate::retainUnsettledOutput(const QString& writerKey, AdmissionLease lease,
                                                     std::function<void()> releaseReservation)
{
    if (m_unsettledOutputs.contains(writerKey))
        throw std::logic_error("Media writer already awaiting settlement");
    m_unsettledOutputs.insert(writerKey, [lease = std::move(lease), releaseReservation = std::move(releaseReservation)] {
        if (lease)
            lease->release();
        if (releaseReservation)
            releaseReservation();
    });
}

void ProcessWorkAdmissionGate::releaseSettledOutput(const QString& writerKey)
{
    const auto action = m_unsettledOutputs.take(writerKey);
    if (action)
        action();
}

AdmissionLease ProcessWorkAdmissionGate::tryAcquireInstall()
{
    if (m_installLeaseHeld || m_quitLeaseHeld || m_workLeaseCount > 0)
        return nullptr;
    m_installLeaseHeld = true;
    const Lifetime life(this);
    return std::make_shared<ProcessAdmissionLease>([this, life] {
        if (!life)
            return;
        m_installLeaseHeld = false;
        Q_EMIT changed();
    });
}

AdmissionLease ProcessWorkAdmissionGate::tryAcquireQuit()
{
    if (m_installLeaseHeld || m_quitLeaseHeld)
        return nullptr;
    m_quitLeaseHeld = true;
    const Lifetime life(this);
    return std::make_shared<ProcessAdmissionLease>([this, life] {
        if (!life)
            return;
        m_quitLeaseHeld = false;
        if (m_disposed)
            return;
        drain();
        Q_EMIT changed();
    });
}

void ProcessWorkAdmissionGate::setUpdateRequired(bool required)
{
    if (required == m_updateRequired)
        return;
    m_updateRequired = required;
    Q_EMIT changed();
}

void ProcessWorkAdmissionGate::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    drain();
    disconnect(this, nullptr, nullptr, nullptr);
}

} // namespace korvel
