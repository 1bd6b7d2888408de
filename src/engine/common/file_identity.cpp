/*
 * Builds a version text for a regular file from one stat call, which follows symbolic links, so a
 * link is identified by its target.
 */
#include "engine/common/file_identity.h"

#include "engine/common/engine_error.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace korvel::engine {

std::optional<std::string> fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        throw EngineError("Failed to read file identity", {path + ": " + std::strerror(errno)});
    }
    if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    // The status change time is included because a rewrite can keep the size and have its
    // modification time set back.
    return "linux:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

} // namespace korvel::engine
