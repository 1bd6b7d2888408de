// Loaded into the app with LD_PRELOAD: each hwdec value the app hands to
// mpv, as an option before the player starts or as a property later, goes
// as one line "<pid> option|property <value>" to the file that
// KORVEL_MPV_OPTION_LOG names; then the call goes on to mpv as it was.
// Children started by the app run without it: the variables go at load.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mpv/client.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

std::string& logFile() {
    static std::string file;
    return file;
}

__attribute__((constructor)) void readLogFile() {
    if (const char* file = std::getenv("KORVEL_MPV_OPTION_LOG"))
        logFile() = file;
    unsetenv("KORVEL_MPV_OPTION_LOG");
    unsetenv("LD_PRELOAD");
}

void note(const char* how, const char* name, const char* value) {
    if (!name || std::strcmp(name, "hwdec") != 0 || logFile().empty())
        return;
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    if (FILE* file = std::fopen(logFile().c_str(), "a")) {
        std::fprintf(file, "%d %s %s\n", static_cast<int>(getpid()), how, value ? value : "");
        std::fclose(file);
    }
}

template <class Call> Call next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int mpv_set_option_string(mpv_handle* handle, const char* name, const char* data) {
    static const auto real = next<int (*)(mpv_handle*, const char*, const char*)>("mpv_set_option_string");
    note("option", name, data);
    return real(handle, name, data);
}

int mpv_set_property_string(mpv_handle* handle, const char* name, const char* data) {
    static const auto real = next<int (*)(mpv_handle*, const char*, const char*)>("mpv_set_property_string");
    note("property", name, data);
    return real(handle, name, data);
}

int mpv_set_property_async(mpv_handle* handle, uint64_t reply, const char* name, mpv_format format, void* data) {
    static const auto real =
        next<int (*)(mpv_handle*, uint64_t, const char*, mpv_format, void*)>("mpv_set_property_async");
    if (format == MPV_FORMAT_STRING && data)
        note("property", name, *static_cast<char**>(data));
    return real(handle, reply, name, format, data);
}

} // extern "C"
