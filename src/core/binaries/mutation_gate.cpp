/*
 * Queues callers for one gate: acquire() takes an idle gate at once or waits for its own signal,
 * and the release of a lease passes the gate to the caller that has waited longest.
 */
#include "core/binaries/mutation_gate.h"

namespace korvel {

MutationLease::MutationLease(std::weak_ptr<MutationGateState> gate, bool waited)
    : m_gate(std::move(gate))
    , m_waited(waited)
{
}

MutationLease::MutationLease(MutationLease&& other) noexcept
    : m_gate(std::exchange(other.m_gate, {}))
    , m_waited(other.m_waited)
{
}

MutationLease::~MutationLease() { release(); }

void MutationLease::release()
{
    // A lease released after its gate went has nobody to hand over to.
    if (const auto gate = std::exchange(m_gate, {}).lock())
        MutationGate::handOver(*gate);
}

QCoro::Task<MutationLease> MutationGate::acquire()
{
    const std::shared_ptr<MutationGateState> state = m_state;
    if (!state->busy) {
        state->busy = true;
        co_return MutationLease(state, false);
    }
    auto turn = std::make_shared<FlightSignal>();
    state->waiters.push_back(turn);
    co_await qCoro(turn.get(), &FlightSignal::done);
    co_return MutationLease(state, true);
}

void MutationGate::handOver(MutationGateState& state)
{
    if (state.waiters.empty()) {
        state.busy = false;
        return;
    }
    // The gate stays busy while the turn passes on, so a caller arriving meanwhile queues instead
    // of overtaking. This local pointer keeps the signal alive once it has left the queue.
    auto next = state.waiters.front();
    state.waiters.pop_front();
    Q_EMIT next->done();
}

} // namespace korvel
