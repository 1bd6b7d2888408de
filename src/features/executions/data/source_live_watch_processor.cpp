/*
 * Takes one due live probe from its claim to a stored decision. Work needs a lease from the gate
 * first, then the live probe permit and, inside that, a preparation permit. The claim, the probe
 * and the completion follow in that order, and the cadence policy turns the observation into a
 * decision before the completion. The claim is passed back on completion, and an execution is
 * admitted only after the repository reports the decision as applied.
 */
#include "features/executions/data/source_live_watch_processor.h"

#include "core/platform/clock.h"
#include "core/utils/required_port.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"
#include "core/utils/async/permit_pool.h"

#include <QUuid>

namespace korvel {

using WatchOutcome = SourceLiveWatchProcessOutcome;

QString RandomLiveProbeAttemptIds::next()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

SourceLiveWatchProcessor::SourceLiveWatchProcessor(Ports ports, QString ownerId)
    : m_ports(std::move(ports))
    , m_ownerId(std::move(ownerId))
{
    constexpr const char* owner = "SourceLiveWatchProcessor";
    // The checks read m_ports because the parameter has already been moved from.
    requiredPort(m_ports.repository, owner, "SourceExecutionRepository");
    requiredPort(m_ports.probe, owner, "YtDlpLiveMetadataProbe");
    requiredPort(m_ports.admission, owner, "LiveWatchAdmission");
    requiredPort(m_ports.clock, owner, "Clock");
    requiredPort(m_ports.attemptIds, owner, "LiveProbeAttemptIds");
    requiredPort(m_ports.preparationPermits, owner, "preparation PermitPool");
    requiredPort(m_ports.liveProbePermits, owner, "live probe PermitPool");
    requiredPort(m_ports.gate, owner, "ProcessWorkAdmissionGate");
}

QCoro::Task<SourceLiveWatchProcessResult> SourceLiveWatchProcessor::processOneDue()
{
    // Keeps the processor alive while the coroutine is suspended, even if the caller drops its
    // last reference meanwhile.
    const auto self = shared_from_this();
    // Without a lease the call ends with a default result, before it waits for a permit or claims
    // a row.
    const AdmissionLease lease = m_ports.gate->tryAcquireWork();
    if (!lease)
        co_return SourceLiveWatchProcessResult{};
    const std::shared_ptr<PermitPool> preparation = m_ports.preparationPermits;
    std::function<QCoro::Task<SourceLiveWatchProcessResult>()> underPreparationPermit = [self] {
        return self->processOneDueWithPermit();
    };
    // The probe permit is taken first and the preparation permit inside it, so a call waiting
    // behind a running probe does not hold a preparation permit that the executions' preparation
    // could use.
    std::function<QCoro::Task<SourceLiveWatchProcessResult>()> underProbePermit = [preparation, underPreparationPermit] {
        return preparation->withPermit(underPreparationPermit);
    };
    // The lease is released when this frame ends, also when the body fails.
    auto processing = m_ports.liveProbePermits->withPermit(std::move(underProbePermit));
    co_return co_await std::move(processing);
}

QCoro::Task<SourceLiveWatchProcessResult> SourceLiveWatchProcessor::processOneDueWithPermit()
{
    const auto self = shared_from_this();
    const QDateTime now = toLocalDateTime(m_ports.clock->now());
    auto claiming = m_ports.repository->claimDueLiveProbe(now, m_ports.attemptIds->next(), m_ownerId);
    const std::optional<SourceLiveProbeClaim> claim = co_await std::move(claiming);
    if (!claim)
        co_return SourceLiveWatchProcessResult{};

    LiveProbeObservation observation = LiveProbeObservation::of(LiveProbeObservationKind::transientFailure);
    try {
        auto probing = m_ports.probe->probe(*claim);
        observation = co_await std::move(probing);
    } catch (...) {
        // Whatever the probe throws becomes a transient failure, so the claim is still completed
        // below and the failure enters the counters.
        observation = LiveProbeObservation::of(LiveProbeObservationKind::transientFailure);
    }
    // The clock is read again because the probe takes time: the decision weighs the deadlines
    // against the moment of the observation, not that of the claim.
    const QDateTime observedAt = toLocalDateTime(m_ports.clock->now());

    const LiveProbeCounters counters = LiveWatchCadencePolicy::countersAfter(*claim, observation);
    const LiveWatchDecision decision =
        LiveWatchCadencePolicy::decide(claim->archiveDeadlineAt, claim->mediaId, counters.consecutiveFailures,
                                       observedAt, observation, counters.unchangedProbes, claim->watchDeadlineAt);

    auto completing = m_ports.repository->completeLiveProbe(*claim, decision, observedAt, observation);
    const bool applied = co_await std::move(completing);
    // A result that was not applied is reported as stale, and its decision is dropped without
    // admitting anything.
    if (!applied)
        co_return SourceLiveWatchProcessResult{WatchOutcome::stale, claim->executionId};
    switch (decision.kind) {
    case LiveWatchDecisionKind::admitDownload:
        m_ports.admission->admit(claim->executionId);
        co_return SourceLiveWatchProcessResult{WatchOutcome::admitted, claim->executionId};
    case LiveWatchDecisionKind::scheduleProbe:
        co_return SourceLiveWatchProcessResult{WatchOutcome::scheduled, claim->executionId};
    case LiveWatchDecisionKind::needsAttention:
    case LiveWatchDecisionKind::missed:
        break;
    }
    co_return SourceLiveWatchProcessResult{WatchOutcome::terminal, claim->executionId};
}

} // namespace korvel
