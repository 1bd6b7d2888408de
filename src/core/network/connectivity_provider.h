#pragma once

#include "core/providers/provider.h"

namespace korvel {

class ConnectivityService;

// The platform's connectivity events, one service for the process: the
// downloads wait on it and the shell's banners show it.
extern const Provider<ConnectivityService> downloadConnectivityProvider;

} // namespace korvel
