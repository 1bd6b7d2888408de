/*
 * Wraps one ffmpeg run in an output permit and turns a closed gate into an empty result; other
 * exceptions pass through to the caller.
 */
#include "features/studio/wiring/studio_permitted_run.h"

#include "core/errors/app_exception.h"
#include "core/services/work_admission/process_work_admission_gate.h"

namespace korvel {

QCoro::Task<std::optional<ProcessResult>> runUnderOutputPermit(std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                               QString ffmpeg, QStringList arguments) {
    // Declared outside the try block so that the permit is still held during the run below.
    AdmissionLease permit;
    try {
        permit = co_await gate->acquireOutputPermit(nullptr, false);
    } catch (const ProcessWorkAdmissionClosed&) {
        co_return std::nullopt;
    }
    ProcessResult result = co_await ProcessHelper::runDirect(ffmpeg, arguments);
    permit->release();
    co_return result;
}

} // namespace korvel
