#pragma once

#include "engine/process/child_process.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace korvel::engine {

struct CapturedRun {
    std::string out;
    std::string err;
    std::optional<int> exitCode;
    bool timedOut = false;
    bool cancelled = false;
};

// Runs a child to its end with both outputs captured whole; past `timeout`
// (or when `cancel` turns true) everything it runs is ended (its whole tree
// under a supervisor, else its process group). Throws the spawn
// error of ChildProcess.
CapturedRun runCaptured(const SpawnRequest& request, std::chrono::milliseconds timeout,
                        const std::atomic<bool>* cancel = nullptr);

} // namespace korvel::engine
