/*
 * Runs the main window's shortcuts from an event filter on the whole application. initialize()
 * registers each shortcut with the platform; a matching key press then looks up the current hook
 * and starts its task without waiting for it. Because the hook is looked up at the press, the
 * shell may set or replace hooks after initialize().
 */
#include "core/services/keyboard/keyboard_service.h"

#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <vector>

namespace korvel {
namespace {

// X keycodes: the evdev code plus 8.
quint32 evdevScanCode(PhysicalKey key)
{
    // Both switches list every PhysicalKey; a new key needs an entry in each, or it falls through
    // to 0.
    switch (key) {
    case PhysicalKey::q: return 16;
    case PhysicalKey::w: return 17;
    case PhysicalKey::f: return 33;
    case PhysicalKey::n: return 49;
    case PhysicalKey::comma: return 51;
    case PhysicalKey::v: return 47;
    case PhysicalKey::p: return 25;
    case PhysicalKey::r: return 19;
    case PhysicalKey::m: return 50;
    }
    return 0;
}

// Used only for events without a scan code; the match then depends on the active layout.
int usKey(PhysicalKey key)
{
    switch (key) {
    case PhysicalKey::q: return Qt::Key_Q;
    case PhysicalKey::w: return Qt::Key_W;
    case PhysicalKey::f: return Qt::Key_F;
    case PhysicalKey::n: return Qt::Key_N;
    case PhysicalKey::comma: return Qt::Key_Comma;
    case PhysicalKey::v: return Qt::Key_V;
    case PhysicalKey::p: return Qt::Key_P;
    case PhysicalKey::r: return Qt::Key_R;
    case PhysicalKey::m: return Qt::Key_M;
    }
    return 0;
}

// Keeps the registrations in order and, for each press, runs the first that matches.
class ApplicationHotkeys final : public QObject, public HotkeyPlatform {
public:
    explicit ApplicationHotkeys(QObject* parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }
    void unregisterAll() override { m_hotkeys.clear(); }
    void registerHotkey(const HotkeyRegistration& registration, std::function<void()> onKeyDown) override
    {
        m_hotkeys.push_back({registration, std::move(onKeyDown)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Key presses reach the window first; later receivers see the same press.
        if (event->type() != QEvent::KeyPress || !watched->isWindowType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Holding a shortcut down runs its action once; the repeats go on to the window as
        // ordinary presses.
        if (key->isAutoRepeat())
            return false;
        for (const auto& [registration, action] : m_hotkeys) {
            if (matchesHotkey(registration, key->nativeScanCode(), key->key(), key->modifiers())) {
                // The action is copied because it may clear or refill m_hotkeys, which would
                // destroy the function while it runs. For the same reason the loop is left right
                // after the call.
                const auto run = action;
                run();
                // Returning true swallows the press, so the focused control does not act on it as
                // well.
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::pair<HotkeyRegistration, std::function<void()>>> m_hotkeys;
};

} // namespace

// Q is evdev 16, so its events carry 24.
quint32 scanCodeOf(PhysicalKey key) { return evdevScanCode(key) + 8; }

bool matchesHotkey(const HotkeyRegistration& registration, quint32 nativeScanCode, int qtKey,
                   Qt::KeyboardModifiers modifiers)
{
    // Other flags, such as the keypad one, are masked out. The rest must match exactly:
    // Ctrl+Shift+P does not fire Ctrl+P, and holding Alt or Meta rules out every shortcut.
    const Qt::KeyboardModifiers relevant = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier
                                                        | Qt::MetaModifier);
    Qt::KeyboardModifiers wanted;
    if (registration.control)
        wanted |= Qt::ControlModifier;
    if (registration.shift)
        wanted |= Qt::ShiftModifier;
    if (relevant != wanted)
        return false;
    // A scan code alone decides when there is one. On a layout that prints A at the Q position,
    // code 24 still matches q, whatever qtKey says.
    if (nativeScanCode != 0)
        return nativeScanCode == scanCodeOf(registration.key);
    return qtKey == usKey(registration.key);
}

std::unique_ptr<HotkeyPlatform> applicationHotkeys(QObject* parent)
{
    return std::make_unique<ApplicationHotkeys>(parent);
}

KeyboardService::KeyboardService(std::unique_ptr<HotkeyPlatform> platform, QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
{
}

// The hook argument is a lookup, not the action itself. A failure is logged under the label and
// leaves the other shortcuts to be registered.
void KeyboardService::registerOne(PhysicalKey key, bool shift, const QString& label, std::function<Hook()> hook)
{
    try {
        const Lifetime life(this);
        // The platform keeps this callback, so it checks that the service still exists before
        // touching it.
        m_platform->registerHotkey({QUuid::createUuid(), key, true, shift}, [this, life, hook] {
            if (!life)
                return;
            // An empty hook does nothing, though the key press still counts as handled.
            if (const Hook action = hook())
                detach(action(), this);
        });
    } catch (...) {
        appLogger().warning(QStringLiteral("Failed to register hotkey: ") + label, LogError(std::current_exception()));
    }
}

void KeyboardService::initialize()
{
    try {
        // Clearing first keeps a second call from registering every shortcut twice.
        m_platform->unregisterAll();
        // The fallback is chosen at the press, so closeWindow serves only while onQuit is unset.
        registerOne(PhysicalKey::q, false, QStringLiteral("Quit app"), [this] { return onQuit ? onQuit : closeWindow; });
        registerOne(PhysicalKey::w, false, QStringLiteral("Close tab or minimize window"),
                    [this] { return onCloseTabOrMinimize ? onCloseTabOrMinimize : minimizeWindow; });
        registerOne(PhysicalKey::f, false, QStringLiteral("Find in Browser or focus search"), [this] { return onFind; });
        registerOne(PhysicalKey::n, false, QStringLiteral("New download"), [this] { return onNewDownload; });
        registerOne(PhysicalKey::comma, false, QStringLiteral("Open settings"), [this] { return onOpenSettings; });
        registerOne(PhysicalKey::v, true, QStringLiteral("Paste URL and start download"),
                    [this] { return onPasteUrlAndStart; });
        registerOne(PhysicalKey::p, true, QStringLiteral("Pause all downloads"), [this] { return onPauseAll; });
        registerOne(PhysicalKey::r, true, QStringLiteral("Resume all downloads"), [this] { return onResumeAll; });
        // P is used twice; only Shift tells the player from pausing all downloads.
        registerOne(PhysicalKey::p, false, QStringLiteral("Open player"), [this] { return onOpenPlayer; });
        registerOne(PhysicalKey::m, true, QStringLiteral("Toggle PiP"), [this] { return onTogglePip; });
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to initialize keyboard shortcuts"), LogError(std::current_exception()),
                          currentStackTrace());
    }
}

} // namespace korvel
