#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class ProcessWorkAdmissionGate;
class SourceExecutionRepository;
class SourcePreparationPermitPool;
class YtDlpLiveMetadataProbe;

enum class SourceLiveWatchProcessOutcome { noWork, scheduled, admitted, terminal, stale };

struct SourceLiveWatchProcessResult {
    SourceLiveWatchProcessOutcome outcome = SourceLiveWatchProcessOutcome::noWork;
    // The execution of the processed item; none for noWork.
    std::optional<QString> executionId;
    bool operator==(const SourceLiveWatchProcessResult&) const = default;
};

// Runs the live watch one due item at a time: leases it, probes it, applies
// the cadence's decision and hands an admitted execution to the download side.
class SourceLiveWatchProcessor final : public std::enable_shared_from_this<SourceLiveWatchProcessor> {
public:
    struct Dependencies {
        std::shared_ptr<SourceExecutionRepository> repository;
        std::shared_ptr<const YtDlpLiveMetadataProbe> probe;
        // "app-" and a version 4 UUID, once per process.
        QString ownerId;
        // Gets the execution whose stream can be downloaded now; not awaited.
        std::function<void(const QString& executionId)> admit;
        std::shared_ptr<const Clock> clock;
        std::function<QString()> newAttemptId;
        // Missing pools are made here: two preparation permits, one probe permit.
        std::shared_ptr<SourcePreparationPermitPool> preparationPermits;
        std::shared_ptr<SourcePreparationPermitPool> liveProbePermits;
        std::shared_ptr<ProcessWorkAdmissionGate> gate;
    };

    explicit SourceLiveWatchProcessor(Dependencies dependencies);

    // Processes at most one due item; database errors reach the caller.
    QCoro::Task<SourceLiveWatchProcessResult> processOneDue();

    const QString& ownerId() const { return m_deps.ownerId; }

private:
    QCoro::Task<SourceLiveWatchProcessResult> processOneDueWithPermit();

    Dependencies m_deps;
};

} // namespace korvel
