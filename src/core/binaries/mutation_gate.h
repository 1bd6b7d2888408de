#pragma once

#include "core/binaries/single_flight.h"

#include <deque>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class MutationGate;

// Held while a tool's files change; released once, by release() or destruction.
class MutationLease final {
public:
    MutationLease(MutationGate* gate, bool waited);
    MutationLease(MutationLease&& other) noexcept;
    MutationLease& operator=(MutationLease&&) = delete;
    MutationLease(const MutationLease&) = delete;
    ~MutationLease();

    bool waited() const { return m_waited; }
    void release();

private:
    MutationGate* m_gate;
    bool m_waited;
};

// First in, first out access to one tool's files.
class MutationGate final {
public:
    QCoro::Task<MutationLease> acquire();

private:
    friend class MutationLease;
    void handOver();

    bool m_busy = false;
    std::deque<std::shared_ptr<FlightSignal>> m_waiters;
};

} // namespace korvel
