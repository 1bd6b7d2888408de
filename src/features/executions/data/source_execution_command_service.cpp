/*
 * Stores accepted executions in two steps, destination check and then write, both run inside the
 * admission gate. The public methods wrap these steps in a function and hand it to the gate, which
 * starts them. The steps share one constant set of parts, so a running call does not need the
 * service itself. An exception from the check ends the steps before the repository is asked to
 * store anything.
 */
#include "features/executions/data/source_execution_command_service.h"

#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/required_port.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/data/source_execution_destination_preflight_service.h"

#include <functional>

namespace korvel {

struct SourceExecutionCommandService::Parts {
    std::shared_ptr<SourceExecutionRepository> repository;
    std::shared_ptr<const SourceExecutionDestinationPreflight> preflight;
    std::shared_ptr<ProcessWorkAdmissionGate> gate;
};

namespace {

using CommandParts = std::shared_ptr<const SourceExecutionCommandService::Parts>;

// Takes a function rather than a task because a QCoro task starts running as soon as it is
// created; this way the work begins only when the gate calls it.
template <class T>
QCoro::Task<T> underWorkAdmission(std::shared_ptr<ProcessWorkAdmissionGate> gate, std::function<QCoro::Task<T>()> steps)
{
    auto admitted = gate->runWithWorkAdmission<T>(std::move(steps));
    co_return co_await std::move(admitted);
}

QCoro::Task<SourceExecutionAcceptanceResult> acceptOneExecution(CommandParts deps, SourceExecutionAcceptance acceptance)
{
    // The preflight takes a list, so the single acceptance is wrapped in one of length one.
    const QList<SourceExecutionAcceptance> checked{acceptance};
    auto checking = deps->preflight->validate(checked);
    // Must finish before the next line, since creating the storing task would already start the
    // write.
    co_await std::move(checking);
    auto storing = deps->repository->acceptExplicit(acceptance);
    co_return co_await std::move(storing);
}

QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptPlannedExecutions(CommandParts deps, BatchAcceptancePlan plan)
{
    // Refused before any destination is probed. The throw happens inside a coroutine, so the
    // caller meets it when awaiting the task, not at the call.
    if (!plan.canCommit())
        throw SourceExecutionAcceptanceDraftException(QStringLiteral("batch_plan_has_no_accepted_execution"));
    auto checking = deps->preflight->validate(plan.acceptances);
    co_await std::move(checking);
    // The whole plan goes to the repository in one call, not one by one, which leaves the
    // all-or-nothing storing to it.
    auto storing = deps->repository->acceptExplicitBatch(plan.acceptances);
    co_return co_await std::move(storing);
}

} // namespace

SourceExecutionCommandService::SourceExecutionCommandService(
    std::shared_ptr<SourceExecutionRepository> repository,
    std::shared_ptr<const SourceExecutionDestinationPreflight> preflight,
    std::shared_ptr<ProcessWorkAdmissionGate> gate)
{
    constexpr const char* owner = "SourceExecutionCommandService";
    Parts parts{requiredPort(std::move(repository), owner, "SourceExecutionRepository"),
                requiredPort(std::move(preflight), owner, "SourceExecutionDestinationPreflight"),
                requiredPort(std::move(gate), owner, "ProcessWorkAdmissionGate")};
    m_parts = std::make_shared<const Parts>(std::move(parts));
}

QCoro::Task<SourceExecutionAcceptanceResult>
SourceExecutionCommandService::accept(SourceExecutionAcceptance acceptance) const
{
    // The lambda is not a coroutine itself: it copies its captures into the parameters of
    // acceptOneExecution, whose frame owns them, so the task may outlive the lambda.
    std::function<QCoro::Task<SourceExecutionAcceptanceResult>()> steps = [deps = m_parts, acceptance] {
        return acceptOneExecution(deps, acceptance);
    };
    return underWorkAdmission(m_parts->gate, std::move(steps));
}

QCoro::Task<QList<SourceExecutionAcceptanceResult>> SourceExecutionCommandService::acceptBatch(BatchAcceptancePlan plan) const
{
    std::function<QCoro::Task<QList<SourceExecutionAcceptanceResult>>()> steps = [deps = m_parts, plan] {
        return acceptPlannedExecutions(deps, plan);
    };
    return underWorkAdmission(m_parts->gate, std::move(steps));
}

} // namespace korvel
