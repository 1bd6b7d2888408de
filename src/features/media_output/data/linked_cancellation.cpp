/*
 * Gives a piece of work its own cancellation that follows the parent's but can be cancelled
 * without touching the parent.
 */
#include "features/media_output/data/linked_cancellation.h"

#include "core/utils/process/process_cancellation.h"

namespace korvel {

std::shared_ptr<ProcessCancellation> linkedCancellation(const std::shared_ptr<ProcessCancellation>& parent) {
    std::shared_ptr<ProcessCancellation> own = ProcessCancellation::create();
    if (parent) {
        ProcessCancellation* const stop = own.get();
        QObject::connect(parent.get(), &ProcessCancellation::completed, stop, [stop] { stop->cancel(); });
        // A parent completed earlier sends no further signal, so its state is checked too.
        if (parent->isCompleted())
            stop->cancel();
    }
    return own;
}

} // namespace korvel
