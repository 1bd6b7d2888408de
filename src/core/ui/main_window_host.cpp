/*
 * Keeps the engine and window from attach() in pointers that turn null when either is destroyed,
 * so snackBar() and show() check them on each call and do nothing without them.
 */
#include "core/ui/main_window_host.h"

#include "core/ui/app_snack_bar.h"

namespace korvel {

void MainWindowHost::attach(QQmlEngine* engine, QQuickWindow* window)
{
    m_engine = engine;
    m_window = window;
}

AppSnackBar* MainWindowHost::snackBar() const
{
    if (!m_engine)
        return nullptr;
    const int type = qmlTypeId("Korvel.Ui.Core", 1, 0, "AppSnackBar");
    // qmlTypeId() is negative while the type is not registered, and there is no singleton to ask
    // for then.
    return type < 0 ? nullptr : m_engine->singletonInstance<AppSnackBar*>(type);
}

QCoro::Task<> MainWindowHost::show()
{
    if (QQuickWindow* window = m_window) {
        if (window->visibility() == QWindow::Minimized || !window->isVisible())
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
    co_return;
}

const Provider<MainWindowHost> mainWindowHostProvider(QStringLiteral("mainWindowHostProvider"),
                                                      [](ProviderRef&) { return MainWindowHost(); });

} // namespace korvel
