#include "core/platform/freed_memory_release.h"

#include <malloc.h>

namespace korvel {

void releaseFreedHeapPages() {
    malloc_trim(0);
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
