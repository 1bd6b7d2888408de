#include "engine/engine_state.h"

#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>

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
        static std::atomic<uint64_t> counter{0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        const std::string path =
            state.panicDir + "/engine-panic-" + std::to_string(ms) + "-" + std::to_string(counter++) + ".txt";
        std::ofstream file(path, std::ios::trunc);
        file << "release: " << state.release << "\noperation: " << operation << "\nmessage: " << message
             << "\n";
    } catch (...) {
    }
}

} // namespace korvel::engine
