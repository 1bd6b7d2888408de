#pragma once

#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QCoroTask>
#include <QList>
#include <memory>

namespace korvel {

class ProcessWorkAdmissionGate;
class SourceExecutionDestinationPreflight;
class SourceExecutionRepository;

// The one door through which accepted selections become stored source
// executions: destinations are checked and the executions stored, under one
// work lease of the gate. Running what was stored is the caller's next step.
class SourceExecutionCommandService final {
public:
    // Every part is required; a missing one throws std::invalid_argument,
    // naming it.
    SourceExecutionCommandService(std::shared_ptr<SourceExecutionRepository> repository,
                                  std::shared_ptr<const SourceExecutionDestinationPreflight> preflight,
                                  std::shared_ptr<ProcessWorkAdmissionGate> gate);

    // A replayed submission answers with the execution stored before. Fails with
    // ProcessWorkAdmissionClosed, SourceExecutionDestinationPreflightException,
    // SourceExecutionAcceptanceConflict or the database's error.
    QCoro::Task<SourceExecutionAcceptanceResult> accept(SourceExecutionAcceptance acceptance) const;
    // One result per acceptance of the plan, in plan order; nothing is stored
    // when it fails. A plan without acceptances fails with
    // SourceExecutionAcceptanceDraftException "batch_plan_has_no_accepted_execution".
    QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptBatch(BatchAcceptancePlan plan) const;

    // What a call works with; each call keeps it alive until it ends.
    struct Parts;

private:
    std::shared_ptr<const Parts> m_parts;
};

} // namespace korvel
