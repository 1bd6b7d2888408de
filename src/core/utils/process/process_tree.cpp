/*
 * Finds and ends a process with its descendants by reading snapshots of /proc. Each snapshot maps
 * a pid to its parent and group, and treeOf grows a member set from that map until it closes.
 * killTree repeats the search while stopping what it finds. It relies on prepareChild having put
 * the root in a group of its own, and reapAdopted has something to collect when adoptOrphans ran
 * first.
 */
#include "core/utils/process/process_tree.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::process_tree {
namespace {

struct ProcStat {
    pid_t parent = 0;
    pid_t group = 0;
};

// Yields nothing when the process ended between the directory listing and this read. For "42 (a)
// b) S 7 42 ..." the text after the last ")" and its blank splits into "S", "7", "42": state,
// parent 7, group 42.
std::optional<ProcStat> readStat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    const QByteArray text = QByteArray::fromStdString(line);
    // The command name may hold blanks and parentheses; the fields follow the last ")".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 3)
        return std::nullopt;
    return ProcStat{pid_t(fields[1].toInt()), pid_t(fields[2].toInt())};
}

std::map<pid_t, ProcStat> allProcesses() {
    std::map<pid_t, ProcStat> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric)
            continue;
        if (auto stat = readStat(pid))
            result.emplace(pid, *stat);
    }
    return result;
}

} // namespace

void prepareChild() {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void adoptOrphans() {
    static const bool done = [] {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        return true;
    }();
    (void)done;
}

std::vector<pid_t> treeOf(pid_t root) {
    const auto processes = allProcesses();
    std::set<pid_t> members;
    if (processes.count(root))
        members.insert(root);
    // A group member whose parent has exited is no longer linked to the root by parent, so the
    // group is what finds it.
    for (const auto& [pid, stat] : processes) {
        if (stat.group == root)
            members.insert(pid);
    }
    // The map runs in pid order, and a child can have a lower pid than its parent, so one pass may
    // miss it. Passes repeat until none adds a member.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& [pid, stat] : processes) {
            if (members.count(stat.parent) && members.insert(pid).second)
                grew = true;
        }
    }
    return {members.begin(), members.end()};
}

// A root of 0 must not get through: kill with pid 0 signals the caller's own group.
void killTree(pid_t root) {
    if (root <= 0)
        return;
    // Stopped processes cannot fork, so the set stops changing after a few rounds.
    std::vector<pid_t> members;
    for (int round = 0; round < 5; ++round) {
        const std::vector<pid_t> found = treeOf(root);
        for (pid_t pid : found)
            ::kill(pid, SIGSTOP);
        // Both lists come out of a sorted set, so equal membership means equal vectors.
        if (found == members)
            break;
        members = found;
    }
    ::kill(-root, SIGKILL);
    // Descendants that moved to another group are missed by the group signal and need their own.
    // SIGKILL also ends stopped processes.
    for (pid_t pid : members)
        ::kill(pid, SIGKILL);
}

// WNOHANG keeps this from blocking: a member still running is passed over, and waitpid simply
// fails for one that is not our child.
void reapAdopted(const std::vector<pid_t>& members, pid_t root) {
    for (pid_t pid : members) {
        if (pid != root)
            ::waitpid(pid, nullptr, WNOHANG);
    }
}

} // namespace korvel::process_tree
