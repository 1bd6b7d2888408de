#pragma once

namespace korvel {

// The weight the scheduler gives the calling thread against the others of
// the process. A worker that reads a long history at start (a million rows
// take the database thread seconds of processor time) otherwise takes as
// large a share as the GUI thread, which then waits runnable for a processor
// while it builds the first frame. Linux keeps a nice value per thread; a
// thread made later by a lowered one starts lowered too.
class ThreadPriority final {
public:
    // How much lower than the GUI thread a background worker runs: its
    // weight is about a tenth of the GUI thread's when both want a processor.
    static constexpr int backgroundNiceness = 10;

    // Lowers the calling thread to the background's weight for good; a thread
    // already as low or lower keeps its own. False where the platform does
    // not set a thread's own priority.
    static bool lowerCurrentToBackground();
    // lowerCurrentToBackground the first time a thread asks, nothing after:
    // for the jobs of a pool, whose thread that idled out is made again at
    // the poster's priority and lowers itself on its next job.
    static void lowerCurrentOnce();
    // The calling thread's nice value; 0 where the platform keeps none per thread.
    static int currentNiceness();
};

} // namespace korvel
