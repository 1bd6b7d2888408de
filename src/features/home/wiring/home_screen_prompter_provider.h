#pragma once

#include "core/providers/provider.h"

namespace korvel {

class HomeDialogs;
class HomeScreenPrompter;

// The home flows' dialogs over the main window: the site sign-in, the
// playlist, quick download and search sheets, the source picker, the TikTok
// dialogs and the folder dialog.
extern const Provider<HomeDialogs> homeDialogsProvider;

// The window's prompter: toasts on the main window's snack bar and the
// dialogs above.
extern const Provider<HomeScreenPrompter> homeScreenPrompterProvider;

} // namespace korvel
