#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvel::engine {

class ChildProcess;

enum class OutputStream { stdoutStream, stderrStream };

// Reads both pipes of a child until they close, handing complete lines
// (without "\n" or "\r\n") to `onLine`; a last line without a break is
// delivered at the end, and a line longer than `maxLineBytes` is cut into
// pieces so one endless line cannot exhaust memory.
void pumpLines(ChildProcess& child, const std::function<void(OutputStream, std::string&&)>& onLine,
               size_t maxLineBytes = 1 << 20);

} // namespace korvel::engine
