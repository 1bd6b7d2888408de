#pragma once

#include <memory>

class QObject;

namespace korvel {

class CaptureLifecycleController;
class CapturePreferencesNotifier;
class CaptureService;
class MainWindowHost;

struct FloatingCaptureBootParts {
    std::shared_ptr<MainWindowHost> host;
    std::shared_ptr<CaptureLifecycleController> lifecycle;
    std::shared_ptr<CapturePreferencesNotifier> preferences;
    std::shared_ptr<CaptureService> service;
};

// Floating capture as the main window starts it after its first frame: on
// while the stored choice says so, following each later change of it, and
// told whenever the main window comes to the front or leaves it. The
// connections live as long as `context`.
void bootFloatingCapture(const FloatingCaptureBootParts& parts, QObject* context);

} // namespace korvel
