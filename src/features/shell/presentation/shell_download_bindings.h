#pragma once

#include <memory>

namespace korvel {

class DownloadsNotifier;
struct ShellServices;

// The scheduled starts of the shell's due-work tick over the downloads state.
void bindShellDownloadWork(ShellServices& services, const std::shared_ptr<DownloadsNotifier>& downloads);

} // namespace korvel
