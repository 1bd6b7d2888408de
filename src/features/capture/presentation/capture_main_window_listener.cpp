/*
 * Turns window and application events into one foreground flag for the capture service. Gaining
 * focus or a change of application state asks the window, while losing focus or being minimised
 * reports false without asking. Once detached, neither path reaches the service.
 */
#include "features/capture/presentation/capture_main_window_listener.h"

#include "core/logging/app_logger.h"
#include "features/capture/presentation/capture_service.h"

#include <stdexcept>

namespace korvel {

CaptureMainWindowListener::CaptureMainWindowListener(std::shared_ptr<const MainWindowFocus> focus,
                                                     std::shared_ptr<CaptureService> service, QObject* parent)
    : QObject(parent)
    , m_focus(std::move(focus))
    , m_service(std::move(service)) {
    if (!m_focus || !m_service)
        throw std::invalid_argument(
            "CaptureMainWindowListener needs the window's focus and the capture service");
}

// The focus query answers at once here, so no later change can overtake it.
void CaptureMainWindowListener::refresh() {
    if (m_detached)
        return;
    bool focused = false;
    try {
        focused = m_focus->isFocused();
    } catch (const std::exception& error) {
        // A query that throws ends the refresh here, before the service is told anything.
        appLogger().warning(QStringLiteral("[Capture] focus refresh failed"), error);
        return;
    }
    m_service->setMainWindowForeground(focused);
}

void CaptureMainWindowListener::leftTheForeground() {
    if (!m_detached)
        m_service->setMainWindowForeground(false);
}

} // namespace korvel
