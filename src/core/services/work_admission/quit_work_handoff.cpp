#include "core/services/work_admission/quit_work_handoff.h"

#include "core/services/work_admission/process_work_admission_gate.h"

#include <algorithm>

namespace korvel {

QuitWorkHandoff::QuitWorkHandoff(GateReader gate, Measure measure, Confirm confirm)
    : m_gate(std::move(gate))
    , m_measure(std::move(measure))
    , m_confirm(std::move(confirm))
{
}

QCoro::Task<bool> QuitWorkHandoff::run()
{
    auto work = [gate = m_gate, measure = m_measure, confirm = m_confirm, held = m_quitLease] {
        return handOff(gate, measure, confirm, held);
    };
    return m_running.run(std::move(work));
}

QCoro::Task<bool> QuitWorkHandoff::handOff(GateReader gate, Measure measure, Confirm confirm,
                                           std::shared_ptr<AdmissionLease> heldLease)
{
    auto firstCount = measure(false);
    QuitWorkCounts measured = co_await std::move(firstCount);
    QuitWorkCounts accepted;
    while (true) {
        if (measured.tasks > accepted.tasks || measured.conversions > accepted.conversions) {
            auto question = confirm(measured, accepted);
            const bool goOn = co_await std::move(question);
            if (!goOn)
                co_return false;
            accepted = {std::max(accepted.conversions, measured.conversions), std::max(accepted.tasks, measured.tasks)};
        }
        AdmissionLease lease;
        if (ProcessWorkAdmissionGate* current = gate())
            lease = current->tryAcquireQuit();
        *heldLease = lease;
        try {
            auto closedCount = measure(true);
            measured = co_await std::move(closedCount);
        } catch (...) {
            // A count that fails behind the closed gate leaves nothing to confirm.
            co_return true;
        }
        if (measured.tasks <= accepted.tasks && measured.conversions <= accepted.conversions)
            co_return true;
        // Work started between the question and the closing of the gate.
        if (lease)
            lease->release();
        heldLease->reset();
    }
}

} // namespace korvel
