/*
 * Carries one due live probe from claim to stored decision. An admission lease and two permits are
 * taken first, then the item is claimed, probed and judged by the cadence policy. The decision is
 * stored under the claim, and just a decision that was applied can admit a download. Probe
 * failures become observations, while repository errors pass through to the caller.
 */
#include "features/source_execution/data/source_live_watch_processor.h"

#include "core/platform/clock.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/source_execution/data/source_execution_repository.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"
#include "features/source_execution/domain/source_preparation_permit_pool.h"

#include <QUuid>

namespace korvel {

using Outcome = SourceLiveWatchProcessOutcome;

// Pools passed in are kept, which lets this processor share its limits with other work; the
// defaults belong to this instance alone.
SourceLiveWatchProcessor::SourceLiveWatchProcessor(Dependencies dependencies)
    : m_deps(std::move(dependencies))
{
    if (!m_deps.preparationPermits)
        m_deps.preparationPermits = std::make_shared<SourcePreparationPermitPool>(2);
    if (!m_deps.liveProbePermits)
        m_deps.liveProbePermits = std::make_shared<SourcePreparationPermitPool>(1);
    if (!m_deps.newAttemptId)
        m_deps.newAttemptId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

QCoro::Task<SourceLiveWatchProcessResult> SourceLiveWatchProcessor::processOneDue()
{
    const auto self = shared_from_this();
    AdmissionLease lease;
    if (m_deps.gate) {
        lease = m_deps.gate->tryAcquireWork();
        // A refused lease reports noWork without touching the repository, so the item stays due
        // for a later call.
        if (!lease)
            co_return SourceLiveWatchProcessResult{};
    }
    const std::shared_ptr<SourcePreparationPermitPool> preparation = m_deps.preparationPermits;
    std::function<QCoro::Task<SourceLiveWatchProcessResult>()> underPreparationPermit = [self] {
        return self->processOneDueWithPermit();
    };
    // The probe permit is the outer one: a call queued behind a running probe holds no preparation
    // permit while it waits, and leaves those to other preparation work.
    std::function<QCoro::Task<SourceLiveWatchProcessResult>()> underProbePermit = [preparation, underPreparationPermit] {
        return preparation->withPermit(underPreparationPermit);
    };
    // The lease is released when this frame ends, also when the body fails.
    auto processing = m_deps.liveProbePermits->withPermit(std::move(underProbePermit));
    co_return co_await std::move(processing);
}

QCoro::Task<SourceLiveWatchProcessResult> SourceLiveWatchProcessor::processOneDueWithPermit()
{
    const auto self = shared_from_this();
    const QDateTime now = toLocalDateTime(m_deps.clock->now());
    // The attempt id is new for each claim and the owner id names this process, so the claim
    // records both who took the item and in which try.
    auto claiming = m_deps.repository->claimDueLiveProbe(now, m_deps.newAttemptId(), m_deps.ownerId);
    const std::optional<SourceLiveProbeClaim> claim = co_await std::move(claiming);
    if (!claim)
        co_return SourceLiveWatchProcessResult{};

    LiveProbeObservation observation = LiveProbeObservation::of(LiveProbeObservationKind::transientFailure);
    try {
        auto probing = m_deps.probe->probe(*claim);
        observation = co_await std::move(probing);
    } catch (...) {
        // A throwing probe is treated like any transient failure, so the claim is still completed
        // below and the item gets a next probe time.
        observation = LiveProbeObservation::of(LiveProbeObservationKind::transientFailure);
    }
    // Read again because the probe may have taken many seconds; delays and deadlines count from
    // its end, not from the claim.
    const QDateTime observedAt = toLocalDateTime(m_deps.clock->now());

    // Counters come before the decision since they include this probe: a first failure reaches the
    // policy as 1, not 0.
    const LiveProbeCounters counters = LiveWatchCadencePolicy::countersAfter(*claim, observation);
    const LiveWatchDecision decision =
        LiveWatchCadencePolicy::decide(claim->archiveDeadlineAt, claim->mediaId, counters.consecutiveFailures,
                                       observedAt, observation, counters.unchangedProbes, claim->watchDeadlineAt);

    auto completing = m_deps.repository->completeLiveProbe(*claim, decision, observedAt, observation);
    const bool applied = co_await std::move(completing);
    // The claim no longer held when the result came back, so its decision is dropped and no
    // download is admitted.
    if (!applied)
        co_return SourceLiveWatchProcessResult{Outcome::stale, claim->executionId};
    switch (decision.kind) {
    case LiveWatchDecisionKind::admitDownload:
        // Called after the decision is stored, so the download side never hears of an execution
        // whose admission was not applied.
        if (m_deps.admit)
            m_deps.admit(claim->executionId);
        co_return SourceLiveWatchProcessResult{Outcome::admitted, claim->executionId};
    case LiveWatchDecisionKind::scheduleProbe:
        co_return SourceLiveWatchProcessResult{Outcome::scheduled, claim->executionId};
    case LiveWatchDecisionKind::needsAttention:
    case LiveWatchDecisionKind::missed:
        break;
    }
    co_return SourceLiveWatchProcessResult{Outcome::terminal, claim->executionId};
}

} // namespace korvel
