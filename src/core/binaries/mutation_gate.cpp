#include "core/binaries/mutation_gate.h"

namespace korvel {

MutationLease::MutationLease(MutationGate* gate, bool waited)
    : m_gate(gate)
    , m_waited(waited)
{
}

MutationLease::MutationLease(MutationLease&& other) noexcept
    : m_gate(std::exchange(other.m_gate, nullptr))
    , m_waited(other.m_waited)
{
}

MutationLease::~MutationLease() { release(); }

void MutationLease::release()
{
    if (auto* gate = std::exchange(m_gate, nullptr))
        gate->handOver();
}

QCoro::Task<MutationLease> MutationGate::acquire()
{
    if (!m_busy) {
        m_busy = true;
        co_return MutationLease(this, false);
    }
    auto turn = std::make_shared<FlightSignal>();
    m_waiters.push_back(turn);
    co_await qCoro(turn.get(), &FlightSignal::done);
    co_return MutationLease(this, true);
}

void MutationGate::handOver()
{
    if (m_waiters.empty()) {
        m_busy = false;
        return;
    }
    auto next = m_waiters.front();
    m_waiters.pop_front();
    Q_EMIT next->done();
}

} // namespace korvel
