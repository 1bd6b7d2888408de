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

} // namespace korvel
