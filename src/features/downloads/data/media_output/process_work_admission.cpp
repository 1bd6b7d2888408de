/*
 * Implements a gate that grants every request without counting: leases are fresh objects whose
 * release does nothing, and only a completed cancellation is refused.
 */
#include "features/downloads/data/media_output/process_work_admission.h"

#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"

namespace korvel {
namespace {

class FreeLease final : public ProcessAdmissionLease {
public:
    void release() override {}
};

} // namespace

std::shared_ptr<ProcessAdmissionLease> AlwaysAdmittingGate::acquireLightOutput()
{
    return std::make_shared<FreeLease>();
}

// The weight and the resuming download are ignored. A null cancellation means the request cannot
// be cancelled. As this is a coroutine, the exception reaches the caller when the task is awaited.
QCoro::Task<std::shared_ptr<ProcessAdmissionLease>>
AlwaysAdmittingGate::acquireOutputPermit(std::shared_ptr<ProcessCancellation> cancellation, bool,
                                         std::optional<qint64>)
{
    if (cancellation && cancellation->isCompleted())
        throw ProcessCancelledException();
    co_return std::make_shared<FreeLease>();
}

// The lease must not be null, while the callback may be empty. The lease is released first, then
// the callback runs before this returns.
void AlwaysAdmittingGate::retainUnsettledOutput(const QString&, std::shared_ptr<ProcessAdmissionLease> lease,
                                                std::function<void()> release)
{
    // Nothing is counted here, so a writer that never settles holds nothing back.
    lease->release();
    if (release)
        release();
}

} // namespace korvel
