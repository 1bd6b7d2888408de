/*
 * Forwards the code to hardExit, which does not return.
 */
#include "core/platform/process_exit.h"

#include "core/platform/hard_exit.h"

namespace korvel {

void HardProcessExit::exit(int code) { hardExit(code); }

} // namespace korvel
