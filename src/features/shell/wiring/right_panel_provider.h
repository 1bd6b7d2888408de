#pragma once

#include "core/providers/provider.h"

namespace korvel {

class RightPanelNotifier;

// The window's one right panel, shared by the shell, the home screen and the
// download views it shows.
extern const Provider<RightPanelNotifier> rightPanelProvider;

} // namespace korvel
