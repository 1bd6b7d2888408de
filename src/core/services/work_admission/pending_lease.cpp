#include "core/services/work_admission/pending_lease.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace korvel {

void PendingLease::grant(AdmissionLease lease)
{
    if (m_settled)
        return;
    m_lease = std::move(lease);
    settle();
}

void PendingLease::refuse(std::exception_ptr error)
{
    if (m_settled)
        return;
    m_error = std::move(error);
    settle();
}

void PendingLease::settle()
{
    m_settled = true;
    if (!m_waiter)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = shared_from_this()] {
            if (auto waiter = std::exchange(self->m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

PendingLease::Awaiter::~Awaiter()
{
    // A caller that drops its task stops waiting; a lease granted to nobody
    // then returns itself when the state goes.
    if (m_state && m_waiter && m_state->m_waiter == m_waiter)
        m_state->m_waiter = {};
}

void PendingLease::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    m_waiter = waiter;
    m_state->m_waiter = waiter;
}

AdmissionLease PendingLease::Awaiter::await_resume()
{
    m_waiter = {};
    if (m_state->m_error)
        std::rethrow_exception(m_state->m_error);
    return std::exchange(m_state->m_lease, {});
}

} // namespace korvel
