#pragma once

#include "core/binaries/tool_providers.h"

namespace korvel {

class ProviderRef;

// The tool services' environment built from the process's own inputs as the
// container holds them: the support folder of its paths (a private folder
// made for this run when there is none), its clock and timers, and the
// yt-dlp auto-update choice in its preference store, and the usage events
// of the analytics linked into the process. A container without a preference
// store leaves that choice unset; a process without analytics, the events.
ToolsEnvironment processToolsEnvironment(ProviderRef& ref);

} // namespace korvel
