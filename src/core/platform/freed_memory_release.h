#pragma once

#include "core/platform/timer_source.h"

#include <QThreadPool>
#include <functional>
#include <memory>

namespace korvel {

// Returns to the system the whole pages that the C library's allocator keeps
// free in every arena (malloc_trim). It keeps what threads free for their
// next allocations, and many threads over a long session leave most of those
// pages resident though nothing uses them.
void releaseFreedHeapPages();

// Fixes the size of freed memory an arena may keep at its top before it
// gives it back. Left alone, the C library raises that bound (to 64 MiB)
// and its large-block threshold each time a large mapped block is freed;
// from then on every thread's arena keeps its freed top resident, where
// releaseFreedHeapPages does not reach. Media players, whose decoder
// threads free large frame buffers, left about 13 MiB in each of seven
// arenas that way. Called once, early in the process.
void boundArenaTops();

// Releases freed heap pages at every interval, on a thread of its own so
// that the main loop never waits for the arenas' locks; a release still
// under way when the next is due lets that one pass.
class FreedMemoryRelease final {
public:
    using Release = std::function<void()>;

    FreedMemoryRelease(std::shared_ptr<TimerSource> timers, Microseconds interval,
                       Release release = &releaseFreedHeapPages);
    // Waits for a release under way.
    ~FreedMemoryRelease();
    FreedMemoryRelease(const FreedMemoryRelease&) = delete;
    FreedMemoryRelease& operator=(const FreedMemoryRelease&) = delete;

private:
    void releaseNow();

    std::shared_ptr<TimerSource> m_timers;
    Release m_release;
    QThreadPool m_thread;
    std::unique_ptr<TimerSource::Handle> m_timer;
};

} // namespace korvel
