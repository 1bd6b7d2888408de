#include "core/platform/thread_priority.h"
#include "core/utils/files/worker.h"

namespace korvel {

QThreadPool& backgroundScanPool() {
    static QThreadPool* const pool = [] {
        // Never destroyed: a scan still stepping as the process ends finds its pool.
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

void lowerBackgroundScanThread() {
    // A pool thread that idled out is made again at the caller's priority.
    static thread_local const bool lowered = ThreadPriority::lowerCurrentToBackground();
    (void)lowered;
}

} // namespace korvel
