#include "core/services/keyboard/keyboard_service.h"
#include "support/test_registry.h"

#include <QKeyEvent>
#include <QTest>
#include <QWindow>

using namespace korvel;

namespace {

struct CountingPlatform final : HotkeyPlatform {
    int registered = 0;
    void unregisterAll() override { registered = 0; }
    void registerHotkey(const HotkeyRegistration& registration, std::function<void()>) override
    {
        if (registration.key == PhysicalKey::f)
            throw std::runtime_error("taken");
        ++registered;
    }
};

KeyboardService::Hook record(QStringList& ran, const QString& name)
{
    return [&ran, name]() -> QCoro::Task<> {
        ran.append(name);
        co_return;
    };
}

void press(QWindow& window, int key, quint32 scanCode, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

class KeyboardServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A refused shortcut is absent, the others are there; a second
    // initialisation registers the same set again, not twice.
    void registersTheRest()
    {
        auto platform = std::make_unique<CountingPlatform>();
        CountingPlatform* counting = platform.get();
        KeyboardService service(std::move(platform));
        service.initialize();
        service.initialize();
        QCOMPARE(counting->registered, 9);
    }

    // By key position: Ctrl+P opens the player only, Ctrl+Shift+P pauses
    // only; on a French layout the key at the US Q position quits.
    void matchesPositions()
    {
        QWindow window;
        KeyboardService service(applicationHotkeys(&window));
        QStringList ran;
        service.onOpenPlayer = record(ran, QStringLiteral("player"));
        service.onPauseAll = record(ran, QStringLiteral("pause"));
        service.onQuit = record(ran, QStringLiteral("quit"));
        service.initialize();
        press(window, Qt::Key_P, scanCodeOf(PhysicalKey::p), Qt::ControlModifier);
        press(window, Qt::Key_P, scanCodeOf(PhysicalKey::p), Qt::ControlModifier | Qt::ShiftModifier);
        press(window, Qt::Key_A, scanCodeOf(PhysicalKey::q), Qt::ControlModifier);
        press(window, Qt::Key_Q, 30 + 8, Qt::ControlModifier); // AZERTY's Q, at the US A position
        press(window, Qt::Key_P, 0, Qt::ControlModifier);
        QTRY_COMPARE(ran, (QStringList{QStringLiteral("player"), QStringLiteral("pause"), QStringLiteral("quit"),
                                       QStringLiteral("player")}));
    }

    // Before the shell's hooks: Ctrl+Q closes the window, Ctrl+W minimises it.
    void fallbacks()
    {
        QWindow window;
        KeyboardService service(applicationHotkeys(&window));
        QStringList ran;
        service.closeWindow = record(ran, QStringLiteral("close"));
        service.minimizeWindow = record(ran, QStringLiteral("minimize"));
        service.initialize();
        press(window, Qt::Key_Q, scanCodeOf(PhysicalKey::q), Qt::ControlModifier);
        press(window, Qt::Key_W, scanCodeOf(PhysicalKey::w), Qt::ControlModifier);
        press(window, Qt::Key_N, scanCodeOf(PhysicalKey::n), Qt::ControlModifier);
        QTRY_COMPARE(ran, (QStringList{QStringLiteral("close"), QStringLiteral("minimize")}));
    }
};
KORVEL_TEST_CLASS(KeyboardServiceTest);

#include "tst_keyboard_service.moc"
