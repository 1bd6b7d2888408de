#pragma once

#include <memory>

namespace korvel {

class NotificationService;
class ProviderContainer;
class ShellDownloadWork;
class ShellExecutionRuns;
class ShellNativeEngine;
class ShellNotifications;
class ShellProcessEnd;
class UpdatePausableWork;

// The shell's ports over the application's own services. Those that read a
// provider lazily take a CurrentValue of it.
std::shared_ptr<ShellNotifications> notificationsOver(std::shared_ptr<NotificationService> service);
std::shared_ptr<ShellNativeEngine> nativeEngineFromContainer(ProviderContainer& container);
std::shared_ptr<ShellDownloadWork> downloadWorkFromContainer(ProviderContainer& container);
std::shared_ptr<ShellExecutionRuns> executionRunsFromContainer(ProviderContainer& container);
// The downloads and the durable source executions an update install pauses.
std::shared_ptr<UpdatePausableWork> pausableWorkFromContainer(ProviderContainer& container);
// Analytics flushed, the database closed, the session stamped, then the
// immediate exit that skips every other clean-up.
std::shared_ptr<ShellProcessEnd> processEndFromContainer(ProviderContainer& container);

} // namespace korvel
