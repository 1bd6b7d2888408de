#pragma once

#include <sys/types.h>
#include <vector>

namespace korvel::engine {

// A process's descendants are found through the parent ids in /proc, so a
// descendant that left its process group or session (setsid, setpgid) is
// still found as long as it has not been re-parented out of the tree.

// Every live descendant of `root` (not `root` itself), each parent before
// its children. Zombies are left out.
std::vector<pid_t> processDescendants(pid_t root);

// Stops every descendant of `root` with SIGSTOP, parents before children,
// and walks the tree again until one pass finds all of them stopped, so a
// child forked while its parent was being stopped is stopped too. False when
// `root` has no descendant left.
bool stopDescendants(pid_t root);

// Continues every descendant of `root` with SIGCONT, children before their
// parents. False when `root` has no descendant left.
bool continueDescendants(pid_t root);

// Sends SIGKILL to every descendant of `root`; answers how many there were.
size_t killDescendants(pid_t root);

} // namespace korvel::engine
