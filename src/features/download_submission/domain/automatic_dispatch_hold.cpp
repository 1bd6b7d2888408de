#include "features/download_submission/domain/automatic_dispatch_hold.h"

#include "features/download_runtime/domain/runtime/download_queue.h"

#include <utility>

namespace korvel {

AutomaticDispatchHold::AutomaticDispatchHold(std::shared_ptr<DownloadQueue> queue)
    : m_queue(std::move(queue)) {
    if (m_queue) {
        m_queue->holdAutomaticDispatch();
    }
}

AutomaticDispatchHold::~AutomaticDispatchHold() { release(); }

void AutomaticDispatchHold::release() {
    if (const auto queue = std::exchange(m_queue, nullptr)) {
        queue->releaseAutomaticDispatch();
    }
}

} // namespace korvel
