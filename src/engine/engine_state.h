#pragma once

#include "engine/daemon/download_daemon.h"
#include "engine/download/download_manager.h"
#include "engine/process/contained_process_table.h"
#include "engine/wire/engine_entry_points.h"

#include <atomic>
#include <mutex>
#include <string>

namespace korvel::engine {

// The supervisor program of contained processes, which lies beside this library.
std::string supervisorPath();

// Everything the library holds for the life of the process.
struct EngineState {
    std::atomic<KorvelPostReplyFn> post{nullptr};
    ContainedProcessTable processes{supervisorPath()};
    DownloadManager downloads;
    DownloadDaemon daemon;
    std::mutex telemetryMutex;
    std::string release;
    std::string panicDir;
};

// Created on first use and never destroyed: worker threads may still run
// while the process exits.
EngineState& engineState();

// Writes a report of a panic into the panic folder set by initTelemetry
// (nothing when none is set); never throws.
void writePanicReport(int32_t operation, const std::string& message);

} // namespace korvel::engine
