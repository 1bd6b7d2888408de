#pragma once

#include "core/providers/provider.h"

namespace korvel {

namespace browser {
class KorvelBrowserInstaller;
class KorvelBrowserInstallController;
class BrowserUpdateInboxHandler;
struct KorvelBrowserReleaseSettings;
} // namespace browser

// The companion browser's release source as this brand is built with it.
browser::KorvelBrowserReleaseSettings brandBrowserReleaseSettings();

extern const Provider<browser::KorvelBrowserInstaller> korvelBrowserInstallerProvider;
// Starts a refresh as soon as it is made.
extern const Provider<browser::KorvelBrowserInstallController> korvelBrowserInstallControllerProvider;

} // namespace korvel
