#pragma once

#include <functional>
#include <memory>

class QObject;
class QQuickWindow;

namespace korvel {

class AppSnackBar;
class DownloadCommands;
class ProviderContainer;
class SettingsState;
class SupportScreenHost;
struct SupportReport;

// What a support report tells about this installation and its settings.
SupportReport installationReport(const SettingsState& settings);

// The support destination over the download list, the dismissed failures,
// the diagnostics, the home's download commands, the settings screen and
// the mail to support.
SupportScreenHost* createSupportScreen(ProviderContainer& container, std::shared_ptr<DownloadCommands> commands,
                                       std::function<AppSnackBar*()> snackBar, std::function<QQuickWindow*()> window,
                                       QObject* parent);

} // namespace korvel
