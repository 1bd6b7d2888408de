#pragma once

#include <optional>
#include <string>

namespace korvel::engine {

// A text naming one version of the file at `path`: device, inode, size and
// change times, so a replaced or rewritten file gets another text. Absent
// when the path is not a regular file; throws EngineError when it cannot be
// read at all.
std::optional<std::string> fileIdentity(const std::string& path);

} // namespace korvel::engine
