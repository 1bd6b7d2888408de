#pragma once

namespace korvel {

// Ends the process at once with the code: the C streams are flushed (the log
// file is written through on every event), nothing else runs.
[[noreturn]] void hardExit(int code = 0);

} // namespace korvel
