#pragma once

#include "core/services/work_admission/process_admission_lease.h"

#include <coroutine>
#include <exception>
#include <memory>

namespace korvel {

// The answer to one queued output permit request, settled once with a lease
// or an error. The waiting coroutine resumes on a later turn of the event
// loop, so the gate never runs a caller's code in the middle of a drain.
class PendingLease final : public std::enable_shared_from_this<PendingLease> {
public:
    bool isPending() const { return !m_settled; }
    void grant(AdmissionLease lease);
    void refuse(std::exception_ptr error);

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<PendingLease> state)
            : m_state(std::move(state))
        {
        }
        ~Awaiter();
        Awaiter(Awaiter&&) = default;
        bool await_ready() const noexcept { return m_state->m_settled; }
        void await_suspend(std::coroutine_handle<> waiter);
        AdmissionLease await_resume();

    private:
        std::shared_ptr<PendingLease> m_state;
        std::coroutine_handle<> m_waiter;
    };
    Awaiter operator co_await() { return Awaiter(shared_from_this()); }

private:
    void settle();

    bool m_settled = false;
    AdmissionLease m_lease;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

} // namespace korvel
