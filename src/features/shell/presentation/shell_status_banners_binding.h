#pragma once

#include "features/shell/presentation/shell_status_banners.h"

#include <memory>

namespace korvel {

class ProviderContainer;
class SnackBarHost;

// The banners over the application's tool facts, tool manager and
// connectivity, rebuilt when the tool facts settle or are dropped and when
// the connections change.
std::unique_ptr<ShellStatusBanners> bindShellStatusBanners(ProviderContainer& container,
                                                           std::shared_ptr<const SnackBarHost> snackBars);

} // namespace korvel
