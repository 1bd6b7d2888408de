#pragma once

#include "features/executions/domain/source_live_watch.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class ProcessWorkAdmissionGate;
class SourceExecutionRepository;
class PermitPool;
class YtDlpLiveMetadataProbe;

// Where the live watch hands an execution whose stream can be downloaded now.
class LiveWatchAdmission {
public:
    virtual ~LiveWatchAdmission() = default;
    // Gets the execution going; not awaited.
    virtual void admit(const QString& executionId) = 0;
};

// The attempt id of each live probe lease.
class LiveProbeAttemptIds {
public:
    virtual ~LiveProbeAttemptIds() = default;
    virtual QString next() = 0;
};

// A version 4 UUID for each attempt.
class RandomLiveProbeAttemptIds final : public LiveProbeAttemptIds {
public:
    QString next() override;
};

// Runs the live watch one due item at a time: leases it, probes it, applies
// the cadence's decision and hands an admitted execution to the download side.
class SourceLiveWatchProcessor final : public SourceLiveWatch,
                                       public std::enable_shared_from_this<SourceLiveWatchProcessor> {
public:
    // Every part is required; a missing one throws at construction, naming it.
    struct Ports {
        std::shared_ptr<SourceExecutionRepository> repository;
        std::shared_ptr<const YtDlpLiveMetadataProbe> probe;
        std::shared_ptr<LiveWatchAdmission> admission;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<LiveProbeAttemptIds> attemptIds;
        // The preparation steps' permits, shared with the executions' preparation.
        std::shared_ptr<PermitPool> preparationPermits;
        // One probe at a time.
        std::shared_ptr<PermitPool> liveProbePermits;
        std::shared_ptr<ProcessWorkAdmissionGate> gate;
    };

    // `ownerId` is "app-" and a version 4 UUID, once per process.
    SourceLiveWatchProcessor(Ports ports, QString ownerId);

    QCoro::Task<SourceLiveWatchProcessResult> processOneDue() override;

    const QString& ownerId() const { return m_ownerId; }

private:
    QCoro::Task<SourceLiveWatchProcessResult> processOneDueWithPermit();

    Ports m_ports;
    QString m_ownerId;
};

} // namespace korvel
