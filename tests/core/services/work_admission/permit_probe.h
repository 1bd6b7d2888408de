/*
 * Starts an output permit request and records how it ends, so that a test can look at one still
 * queued without blocking on it. requestPermit hands the task to a watcher coroutine, which stores
 * the lease or the exception in the probe and then sets done. Tests call settle between an action
 * on the gate and a check, because a waiting request resumes through the event loop.
 */
#pragma once

#include "core/errors/error_is.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <exception>
#include <memory>

namespace korvel::test {

// The outcome of one output permit request, observed without awaiting it.
struct PermitProbe {
    AdmissionLease lease;
    std::exception_ptr error;
    bool done = false;
    std::shared_ptr<ProcessCancellation> cancellation = ProcessCancellation::create();
    QCoro::Task<> watcher;

    bool granted() const { return done && lease; }
    template <class E> bool failedWith() const { return done && errorIs<E>(error); }
};

inline std::shared_ptr<PermitProbe> requestPermit(ProcessWorkAdmissionGate& gate, bool downloadOutput,
                                                  std::optional<qint64> downloadId = {})
{
    auto probe = std::make_shared<PermitProbe>();
    auto permit = gate.acquireOutputPermit(probe->cancellation, downloadOutput, downloadId);
    // Both values come in as parameters, which live in the coroutine frame; captures would die
    // with the temporary closure at the end of this statement. The pointer is raw because the
    // probe owns the watcher, and a shared one would let the two keep each other alive.
    probe->watcher = [](PermitProbe* probe, QCoro::Task<AdmissionLease> permit) -> QCoro::Task<> {
        try {
            probe->lease = co_await std::move(permit);
        } catch (...) {
            probe->error = std::current_exception();
        }
        probe->done = true;
    }(probe.get(), std::move(permit));
    return probe;
}

// Lets queued resumptions run.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace korvel::test
