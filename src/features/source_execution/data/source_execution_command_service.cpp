/*
 * Turns accepted selections into stored executions and wakes the runner for them. accept and
 * acceptBatch pack their steps into a function that underWorkAdmission runs through the gate. The
 * steps keep a strict order: destination check, store, then wake, so a failed check stores nothing
 * and a wake always finds its execution stored.
 */
#include "features/source_execution/data/source_execution_command_service.h"

#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/source_execution/data/source_execution_repository.h"

namespace korvel {

namespace {

using CommandDeps = SourceExecutionCommandService::Deps;

// A failing wake never reaches the caller: the execution is stored and the
// preparation recovery picks it up.
void dispatchCommittedExecution(const CommandDeps& deps, const QString& executionId)
{
    std::exception_ptr failure;
    try {
        deps.onCommitted(executionId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs outside the try block, so the sink must not throw: its exception would fail a call
    // whose execution is already stored and, in a batch, skip the remaining wakes.
    if (failure && deps.onDispatchError)
        deps.onDispatchError(executionId, failure);
}

template <class T>
QCoro::Task<T> underWorkAdmission(std::shared_ptr<ProcessWorkAdmissionGate> gate, std::function<QCoro::Task<T>()> steps)
{
    // Without a gate the steps run directly, under no lease.
    if (!gate) {
        auto running = steps();
        co_return co_await std::move(running);
    }
    auto admitted = gate->runWithWorkAdmission<T>(std::move(steps));
    co_return co_await std::move(admitted);
}

QCoro::Task<SourceExecutionAcceptanceResult> acceptOneExecution(CommandDeps deps, SourceExecutionAcceptance acceptance)
{
    const QList<SourceExecutionAcceptance> checked{acceptance};
    auto checking = deps.destinationPreflight(checked);
    co_await std::move(checking);
    auto storing = deps.repository->acceptExplicit(acceptance);
    const SourceExecutionAcceptanceResult result = co_await std::move(storing);
    dispatchCommittedExecution(deps, result.executionId);
    co_return result;
}

QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptPlannedExecutions(CommandDeps deps, BatchAcceptancePlan plan)
{
    if (!plan.canCommit())
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("batch_plan_has_no_accepted_execution"));
    auto checking = deps.destinationPreflight(plan.acceptances);
    co_await std::move(checking);
    auto storing = deps.repository->acceptExplicitBatch(plan.acceptances);
    const QList<SourceExecutionAcceptanceResult> results = co_await std::move(storing);
    // If the second of three wakes throws, the sink hears of it, the third is still woken and all
    // three results are returned.
    for (const SourceExecutionAcceptanceResult& result : results)
        dispatchCommittedExecution(deps, result.executionId);
    co_return results;
}

} // namespace

QCoro::Task<SourceExecutionAcceptanceResult>
SourceExecutionCommandService::accept(SourceExecutionAcceptance acceptance) const
{
    // Copies the parts and the acceptance, so waiting work doesn't depend on this object. The type
    // is spelled out because the template cannot deduce T from a bare lambda.
    std::function<QCoro::Task<SourceExecutionAcceptanceResult>()> steps = [deps = m_deps, acceptance] {
        return acceptOneExecution(deps, acceptance);
    };
    return underWorkAdmission(m_deps.gate, std::move(steps));
}

QCoro::Task<QList<SourceExecutionAcceptanceResult>> SourceExecutionCommandService::acceptBatch(BatchAcceptancePlan plan) const
{
    // The plan's own check is among these steps, so an empty plan fails through the returned task.
    std::function<QCoro::Task<QList<SourceExecutionAcceptanceResult>>()> steps = [deps = m_deps, plan] {
        return acceptPlannedExecutions(deps, plan);
    };
    return underWorkAdmission(m_deps.gate, std::move(steps));
}

} // namespace korvel
