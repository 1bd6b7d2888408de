#pragma once

#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QCoroTask>
#include <QList>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

class ProcessWorkAdmissionGate;
class SourceExecutionRepository;

// The one door through which accepted selections become stored source
// executions: destinations are checked, the executions stored, and each
// stored one handed to the runner, all under one work lease of the gate
// when there is one.
class SourceExecutionCommandService final {
public:
    struct Deps {
        std::shared_ptr<SourceExecutionRepository> repository;
        // Called once per stored execution, after the store committed.
        std::function<void(QString executionId)> onCommitted;
        std::function<QCoro::Task<>(QList<SourceExecutionAcceptance>)> destinationPreflight;
        // Told when `onCommitted` throws; the execution stays stored for recovery.
        std::function<void(QString executionId, std::exception_ptr error)> onDispatchError;
        // None runs every call directly.
        std::shared_ptr<ProcessWorkAdmissionGate> gate;
    };

    explicit SourceExecutionCommandService(Deps deps)
        : m_deps(std::move(deps))
    {
    }

    // A replayed submission is handed to the runner again. Fails with
    // ProcessWorkAdmissionClosed, SourceExecutionDestinationPreflightException,
    // SourceExecutionAcceptanceConflict or the database's error.
    QCoro::Task<SourceExecutionAcceptanceResult> accept(SourceExecutionAcceptance acceptance) const;
    // One result per acceptance of the plan, in plan order; nothing is stored
    // when it fails. A plan without acceptances fails with
    // SourceExecutionAcceptanceDraftException "batch_plan_has_no_accepted_execution".
    QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptBatch(BatchAcceptancePlan plan) const;

private:
    Deps m_deps;
};

} // namespace korvel
