#pragma once

#include "features/support/presentation/contact_support_model.h"

#include <functional>
#include <memory>

class QObject;
class QQuickWindow;

namespace korvel {

class SnackBarHost;
class DownloadCommands;
class ProviderContainer;
class SettingsState;
class SupportScreenHost;
struct SupportReport;

// The mail to support over the system clipboard, the desktop's opener and the toasts.
ContactSupportModel::Parts contactSupportParts(std::shared_ptr<ClipboardService> clipboard,
                                               std::shared_ptr<DesktopFiles> desktop,
                                               std::shared_ptr<const SnackBarHost> toasts);

// What a support report tells about this installation and its settings.
SupportReport installationReport(const SettingsState& settings);

// The support destination over the download list, the dismissed failures,
// the diagnostics, the home's download commands, the settings screen and
// the mail to support.
SupportScreenHost* createSupportScreen(ProviderContainer& container, std::shared_ptr<DownloadCommands> commands,
                                       std::shared_ptr<const SnackBarHost> toasts, std::function<QQuickWindow*()> window,
                                       QObject* parent);

} // namespace korvel
