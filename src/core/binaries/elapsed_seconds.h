#pragma once

#include "core/platform/clock.h"

namespace korvel {

// Whole seconds from `earlier` to `later`, negative when the clock went back.
inline qint64 secondsBetween(Instant earlier, Instant later)
{
    return std::chrono::duration_cast<std::chrono::seconds>(later - earlier).count();
}

} // namespace korvel
