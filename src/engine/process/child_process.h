#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace korvel::engine {

struct SpawnRequest {
    std::string executable;
    std::vector<std::string> arguments;
    // Added over the engine's own environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // The supervisor program (tree_supervisor.h) to run the program under;
    // empty runs the program itself as the child.
    std::string supervisor;
};

// A child in its own process group. Run under a supervisor, the child is the
// supervisor: the root of a tree that no descendant can leave, which ends
// (and is reaped) when the child does. Standard output and error come back
// on two pipes; standard input is /dev/null.
class ChildProcess final {
public:
    // Throws EngineError("Failed to spawn contained process: SpawnFailed",
    // {reason}) when the program cannot be started.
    explicit ChildProcess(const SpawnRequest& request);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    int stdoutFd() const { return m_out; }
    int stderrFd() const { return m_err; }
    // Readable once the child has ended (a pidfd); -1 when the kernel has none.
    int exitFd() const { return m_exitFd; }
    // Sends `signal` to every process of the group; false when none is left.
    bool signalGroup(int signal) const;
    // Pause and resume every process below the child (under a supervisor,
    // the program and all its descendants); false when none is left.
    bool pauseTree() const;
    bool resumeTree() const;
    // Ends everything the child runs: a supervisor is asked to end its whole
    // tree, a plain child's group is killed. False when the child is gone.
    bool endTree() const;
    // Blocks until the child ends; its exit code, absent when a signal ended it.
    std::optional<int> wait();
    bool reaped() const { return m_reaped.load(); }
    void closePipes();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_exitFd = -1;
    bool m_supervised = false;
    // Set by the thread that waits while others may ask.
    std::atomic<bool> m_reaped{false};
    std::optional<int> m_exitCode;
};

inline constexpr const char* kSpawnFailed = "Failed to spawn contained process: SpawnFailed";

} // namespace korvel::engine
