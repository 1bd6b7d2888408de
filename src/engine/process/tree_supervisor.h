#pragma once

#include <chrono>

namespace korvel::engine {

struct SupervisorTimings {
    // How long what is left of the tree may run on after the program ended.
    std::chrono::milliseconds stragglerGrace{2000};
    // How long killed processes get to end before the tree counts as unsettled.
    std::chrono::milliseconds settleBound{5000};
};

// The first line of the report written on stderr when killed processes of
// the tree would not end.
inline constexpr const char* kTreeUnsettled = "contained_process_tree_unsettled";

// The body of the supervisor program that the engine starts each contained
// program under. It becomes a child subreaper, so every orphan of the tree
// is re-parented to it and stays a descendant; it starts `command` (a path
// and its arguments, null-terminated), reaps every process of the tree, and
// ends the whole tree on SIGTERM (also sent when its parent dies) or once the program has ended and the grace
// for stragglers has passed. It answers the program's exit code, or ends
// itself with SIGKILL when a signal ended the program, so whoever waits for
// the supervisor sees how the program ended, once the whole tree is gone.
//
// When descriptor 3 is open it carries the start report: the errno of a
// failed start as 4 bytes, or nothing when the program was started; the
// supervisor closes it either way.
int superviseTree(char** command, const SupervisorTimings& timings = {});

} // namespace korvel::engine
