#pragma once

#include "core/providers/provider.h"

namespace korvel {

namespace browser {
class DownloadInboxRoutes;
}

// The roads a download the companion browser hands over takes once it is
// claimed: a direct file becomes a row of the downloads below every screen.
extern const Provider<browser::DownloadInboxRoutes> companionInboxRoutesProvider;

} // namespace korvel
