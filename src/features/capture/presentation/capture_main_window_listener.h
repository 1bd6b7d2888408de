#pragma once

#include <QObject>
#include <memory>

namespace korvel {

class CaptureService;
class MainWindowFocus;

// Tells the capture service when the main window comes to the foreground:
// on focus and on every application state change it asks the window, on
// blur and minimise it says "not in front" at once.
class CaptureMainWindowListener final : public QObject {
    Q_OBJECT
public:
    CaptureMainWindowListener(std::shared_ptr<const MainWindowFocus> focus,
                              std::shared_ptr<CaptureService> service, QObject* parent = nullptr);

    void focusGained() { refresh(); }
    void applicationStateChanged() { refresh(); }
    void focusLost() { leftTheForeground(); }
    void minimized() { leftTheForeground(); }
    // Nothing more is told once detached.
    void detach() { m_detached = true; }

private:
    void refresh();
    void leftTheForeground();

    std::shared_ptr<const MainWindowFocus> m_focus;
    std::shared_ptr<CaptureService> m_service;
    bool m_detached = false;
};

} // namespace korvel
