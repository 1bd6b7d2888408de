#pragma once

#include "core/providers/provider.h"

namespace korvel {

class HomeScreenPrompter;

// The window's prompter: toasts on the main window's snack bar, the site
// sign-in, the playlist sheet and the source picker over the main window.
extern const Provider<HomeScreenPrompter> homeScreenPrompterProvider;

} // namespace korvel
