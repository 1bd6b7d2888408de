#include "core/platform/freed_memory_release.h"

#include <malloc.h>

namespace korvel {

void releaseFreedHeapPages() {
    malloc_trim(0);
}

void boundArenaTops() {
    // 1 MiB: freed tops above it go back at once, and blocks from 128 KiB
    // keep their own mappings, as the library starts out.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

FreedMemoryRelease::FreedMemoryRelease(std::shared_ptr<TimerSource> timers, Microseconds interval,
                                       Release release)
    : m_timers(std::move(timers)), m_release(std::move(release)) {
    m_thread.setMaxThreadCount(1);
    m_timer = m_timers->periodic(interval, [this] { releaseNow(); });
}

FreedMemoryRelease::~FreedMemoryRelease() {
    m_timer.reset();
    m_thread.waitForDone();
}

void FreedMemoryRelease::releaseNow() {
    if (m_thread.activeThreadCount() > 0)
        return;
    m_thread.start([release = m_release] { release(); });
}

} // namespace korvel
