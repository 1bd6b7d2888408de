/*
 * Records a single request to end a run, with an optional error.
 */
#include "core/utils/process/process_cancellation.h"

namespace korvel {

std::shared_ptr<ProcessCancellation> ProcessCancellation::create() {
    return std::make_shared<ProcessCancellation>();
}

void ProcessCancellation::cancel() {
    fail(nullptr);
}

void ProcessCancellation::fail(std::exception_ptr error) {
    if (m_completed)
        return;
    // State is set before the signal because slots read error().
    m_completed = true;
    m_error = std::move(error);
    Q_EMIT completed();
}

} // namespace korvel
