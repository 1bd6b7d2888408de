#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>

namespace korvel {

// A key by its position on a US layout, whatever the active layout prints on it.
enum class PhysicalKey { q, w, f, n, comma, v, p, r, m };

struct HotkeyRegistration {
    QUuid id;
    PhysicalKey key;
    bool control = true;
    bool shift = false;
};

// Shortcuts of the application while it has the keyboard focus.
class HotkeyPlatform {
public:
    virtual ~HotkeyPlatform() = default;
    virtual void unregisterAll() = 0;
    // Throws when the shortcut cannot be registered.
    virtual void registerHotkey(const HotkeyRegistration& registration, std::function<void()> onKeyDown) = 0;
};

// Key presses of the application's windows, matched by scan code (the
// keyboard's position codes of evdev, as the X server and Wayland pass them),
// or by the key itself where the platform gives no scan code.
std::unique_ptr<HotkeyPlatform> applicationHotkeys(QObject* parent = nullptr);
// The platform scan code of a key position; the one test of a key event.
quint32 scanCodeOf(PhysicalKey key);
bool matchesHotkey(const HotkeyRegistration& registration, quint32 nativeScanCode, int qtKey,
                   Qt::KeyboardModifiers modifiers);

// The ten shortcuts of the main window, each routed to a hook of the shell.
class KeyboardService final : public QObject {
    Q_OBJECT
public:
    using Hook = std::function<QCoro::Task<>()>;

    KeyboardService(std::unique_ptr<HotkeyPlatform> platform, QObject* parent = nullptr);

    void initialize();

    Hook onQuit, onCloseTabOrMinimize, onFind, onNewDownload, onOpenSettings, onPasteUrlAndStart, onPauseAll,
        onResumeAll, onOpenPlayer, onTogglePip;
    // What Ctrl+Q and Ctrl+W do before the shell installed its hooks.
    Hook closeWindow, minimizeWindow;

private:
    void registerOne(PhysicalKey key, bool shift, const QString& label, std::function<Hook()> hook);
    std::unique_ptr<HotkeyPlatform> m_platform;
};

} // namespace korvel
