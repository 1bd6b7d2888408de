#pragma once

#include "core/binaries/single_flight.h"

#include <deque>
#include <memory>
#include <qcorotask.h>

namespace korvel {

// Whose turn it is at one gate; shared with its leases, which may outlive the gate.
struct MutationGateState {
    bool busy = false;
    std::deque<std::shared_ptr<FlightSignal>> waiters;
};

// Held while a tool's files change; released once, by release() or destruction.
class MutationLease final {
public:
    MutationLease(std::weak_ptr<MutationGateState> gate, bool waited);
    MutationLease(MutationLease&& other) noexcept;
    MutationLease& operator=(MutationLease&&) = delete;
    MutationLease(const MutationLease&) = delete;
    ~MutationLease();

    bool waited() const { return m_waited; }
    void release();

private:
    std::weak_ptr<MutationGateState> m_gate;
    bool m_waited;
};

// First in, first out access to one tool's files.
class MutationGate final {
public:
    QCoro::Task<MutationLease> acquire();

private:
    friend class MutationLease;
    static void handOver(MutationGateState& state);

    std::shared_ptr<MutationGateState> m_state = std::make_shared<MutationGateState>();
};

} // namespace korvel
