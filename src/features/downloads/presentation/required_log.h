#pragma once

#include "features/download_model/domain/services/runtime_log.h"

#include <stdexcept>
#include <string>

namespace korvel {

// The log a class writes its lines to, checked where the class is built: an
// unbound one fails there, naming the class, instead of dropping lines later.
inline void requireLog(const RuntimeLog& log, const char* owner) {
    if (!log)
        throw std::invalid_argument(std::string(owner) + ": the log is required");
}

} // namespace korvel
