/*
 * Provides the one shared EngineState, locates the supervisor program and writes panic reports.
 * The reports take release and panicDir from that state under telemetryMutex, so they depend on
 * initTelemetry having set the folder first.
 */
#include "engine/engine_state.h"

#include <chrono>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace korvel::engine {

std::string supervisorPath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&supervisorPath), &info) == 0 || !info.dli_fname) {
        return "korvel-supervisor";
    }
    return (std::filesystem::path(info.dli_fname).parent_path() / "korvel-supervisor").string();
}

EngineState& engineState() {
    static auto* state = new EngineState();
    return *state;
}

void writePanicReport(int32_t operation, const std::string& message) {
    try {
        auto& state = engineState();
        std::lock_guard lock(state.telemetryMutex);
        if (state.panicDir.empty()) {
            return;
        }
        // Keeps the names of two reports from the same millisecond apart.
        static std::atomic<uint64_t> counter{0};
        const auto now = std::chrono::system_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        std::tm utc{};
        ::gmtime_r(&seconds, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%SZ", &utc);
        nlohmann::ordered_json report{{"message", message},
                                      {"release", state.release},
                                      {"timestamp", stamp},
                                      {"operation", operation}};
        // Written aside and renamed, so a reader never sees half a report.
        const std::string path =
            state.panicDir + "/engine-panic-" + std::to_string(ms) + "-" + std::to_string(counter++) + ".json";
        {
            std::ofstream file(path + ".tmp", std::ios::trunc);
            // The replace handler substitutes invalid UTF-8 in the message; the default one would
            // throw and the report would be lost.
            file << report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        }
        std::filesystem::rename(path + ".tmp", path);
    } catch (...) {
    }
}

} // namespace korvel::engine
