#pragma once

#include "core/providers/provider.h"

namespace korvel {

class LibraryRootPrompter;

// The dialogs of the Library Root confirmation, over the main window. Before
// the window is there every question is answered as dismissed, and a
// message goes to the log.
extern const Provider<LibraryRootPrompter> libraryRootPrompterProvider;

} // namespace korvel
