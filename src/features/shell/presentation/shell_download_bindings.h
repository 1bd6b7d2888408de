#pragma once

#include <memory>

namespace korvel {

class DownloadRepository;
class DownloadsNotifier;
struct ShellServices;

// The shell's download parts over the downloads state and the stored rows:
// the scheduled starts of the due-work tick, and what the update pause
// pauses, reads back and resumes.
void bindShellDownloadWork(ShellServices& services, const std::shared_ptr<DownloadsNotifier>& downloads,
                           const std::shared_ptr<DownloadRepository>& repository);

} // namespace korvel
