#include "features/capture/wiring/floating_capture_boot.h"

#include "core/ui/main_window_host.h"
#include "core/utils/async/detach.h"
#include "features/capture/presentation/capture_lifecycle_controller.h"
#include "features/capture/presentation/capture_main_window_listener.h"
#include "features/capture/presentation/capture_preferences_notifier.h"
#include "features/capture/wiring/desktop_capture_ports.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace korvel {

namespace {

void listenToTheMainWindow(QQuickWindow* window, CaptureMainWindowListener* listener) {
    QObject::connect(window, &QWindow::activeChanged, listener, [window, listener] {
        if (window->isActive())
            listener->focusGained();
        else
            listener->focusLost();
    });
    QObject::connect(window, &QWindow::visibilityChanged, listener,
                     [listener](QWindow::Visibility visibility) {
                         if (visibility == QWindow::Minimized || visibility == QWindow::Hidden)
                             listener->minimized();
                     });
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, listener,
                     [listener] { listener->applicationStateChanged(); });
}

} // namespace

void bootFloatingCapture(const FloatingCaptureBootParts& parts, QObject* context) {
    const std::shared_ptr<MainWindowHost> host = parts.host;
    const std::shared_ptr<CaptureLifecycleController> lifecycle = parts.lifecycle;
    const std::shared_ptr<CapturePreferencesNotifier> preferences = parts.preferences;
    auto* listener =
        new CaptureMainWindowListener(std::make_shared<MainWindowHostFocus>(host), parts.service, context);
    if (QQuickWindow* window = host->window())
        listenToTheMainWindow(window, listener);
    listener->applicationStateChanged();

    const auto follow = [lifecycle, preferences, context] {
        auto switching = preferences->state().enabled ? lifecycle->start() : lifecycle->pause();
        detach(std::move(switching), context);
    };
    QObject::connect(preferences.get(), &StateNotifierBase::stateChanged, context, follow);
    follow();
}

} // namespace korvel
