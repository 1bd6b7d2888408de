/*
 * Flushes the C output streams by hand, because _exit skips that.
 */
#include "core/platform/hard_exit.h"

#include <cstdio>
#include <unistd.h>

namespace korvel {

void hardExit(int code)
{
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace korvel
