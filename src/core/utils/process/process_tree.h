#pragma once

#include <sys/types.h>
#include <vector>

namespace korvel::process_tree {

// Runs in a freshly forked child before exec: its own process group, and
// killed when the thread that started it goes away.
void prepareChild();

// Makes this process adopt orphaned descendants instead of init, so a child's
// children that lost their parent can still be found and ended.
void adoptOrphans();

// The process, its process group and every descendant found through /proc.
std::vector<pid_t> treeOf(pid_t root);

// Freezes the tree until it stops growing, then kills every member.
void killTree(pid_t root);

// Collects the exit status of members that this process adopted, leaving the
// root to its owner.
void reapAdopted(const std::vector<pid_t>& members, pid_t root);

} // namespace korvel::process_tree
