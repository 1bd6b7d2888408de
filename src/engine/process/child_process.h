#pragma once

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
};

// A child in its own process group, so signals reach the whole tree it
// starts. Standard output and error come back on two pipes; standard input
// is /dev/null.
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
    // Sends `signal` to every process of the group; false when none is left.
    bool signalGroup(int signal) const;
    // Blocks until the child ends; its exit code, absent when a signal ended it.
    std::optional<int> wait();
    bool reaped() const { return m_reaped; }
    void closePipes();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_reaped = false;
    std::optional<int> m_exitCode;
};

inline constexpr const char* kSpawnFailed = "Failed to spawn contained process: SpawnFailed";

} // namespace korvel::engine
