#pragma once

#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QCoroTask>
#include <QList>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

class ProcessWorkAdmissionGate;
class SourceExecutionDestinationPreflight;
class SourceExecutionRepository;

// The one door through which accepted selections become stored source
// executions: destinations are checked, the executions stored, and each
// stored one handed to the runner, all under one work lease of the gate.
class SourceExecutionCommandService final {
public:
    // Called once per stored execution, after the store committed.
    using Wake = std::function<void(QString executionId)>;
    // Told when the wake throws; the execution stays stored for recovery.
    using DispatchErrorSink = std::function<void(QString executionId, std::exception_ptr error)>;

    // Every part is required; a missing one throws std::invalid_argument,
    // naming it.
    SourceExecutionCommandService(std::shared_ptr<SourceExecutionRepository> repository,
                                  std::shared_ptr<const SourceExecutionDestinationPreflight> preflight,
                                  std::shared_ptr<ProcessWorkAdmissionGate> gate, Wake onCommitted,
                                  DispatchErrorSink onDispatchError);

    // A replayed submission is handed to the runner again. Fails with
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
