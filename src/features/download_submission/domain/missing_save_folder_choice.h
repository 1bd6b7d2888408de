#pragma once

namespace korvel {

// The answer to a download folder that no longer exists: make it again, take
// the default folder instead, or stop.
enum class MissingSaveFolderChoice { recreate, useDefault, cancel };

} // namespace korvel
