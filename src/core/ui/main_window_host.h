#pragma once

#include "core/providers/provider.h"
#include "core/ui/snack_bar_host.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

namespace korvel {

// The process's main window as the services below the screens reach it:
// dialogs open over it, toasts go to its snack bar and a notification's click
// brings it to the front. Until the root view attaches its window there is
// none, and nothing is shown.
class MainWindowHost final : public SnackBarHost {
public:
    void attach(QQmlEngine* engine, QQuickWindow* window);

    QQuickWindow* window() const { return m_window; }
    // The window's toasts; none before the root view is loaded.
    AppSnackBar* snackBar() const override;
    // Restores a hidden or minimized window and raises it.
    QCoro::Task<> show();

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

extern const Provider<MainWindowHost> mainWindowHostProvider;

} // namespace korvel
