#include "features/player/data/player_heap_release.h"

#include "core/platform/freed_memory_release.h"

#include <QThreadPool>
#include <atomic>

namespace korvel {

namespace {

std::atomic<bool> releaseWaiting = false;

} // namespace

void releaseHeapAfterPlayer() {
    // No pool once the process is ending: the system takes everything back then.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool || releaseWaiting.exchange(true))
        return;
    pool->start([] {
        // Cleared first: a player disposed while this one runs asks again.
        releaseWaiting = false;
        releaseFreedHeapPages();
    });
}

} // namespace korvel
