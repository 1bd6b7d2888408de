#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class MainWindowFocus;

// Tells the capture service when the main window comes to the foreground:
// on focus and on every application state change it asks the window, on
// blur and minimise it says "not in front" at once.
class CaptureMainWindowListener final : public QObject {
    Q_OBJECT
public:
    CaptureMainWindowListener(std::shared_ptr<const MainWindowFocus> focus, std::function<void(bool)> foreground,
                              QObject* parent = nullptr);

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
    std::function<void(bool)> m_foreground;
    bool m_detached = false;
};

} // namespace korvel
