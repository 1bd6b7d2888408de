/*
 * Checks that the display is kept awake through the screen saver service, or through the desktop
 * portal when no screen saver is on the bus. Each test puts one fake on a shared private bus, lets
 * an inhibitor talk to it over a second connection, and compares the calls the fake recorded. The
 * fakes' slots run in the test's own thread, so requests are answered while the QTRY macros run
 * the event loop. Each test takes its service down at the end, so that the next one starts without
 * it.
 */
#include "core/platform/desktop/display_sleep_inhibitor.h"
#include "support/private_bus.h"
#include "support/test_registry.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

using namespace korvel;
using namespace korvel::test;

namespace {

// The session's screen saver: hands out cookies and takes them back.
class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public Q_SLOTS:
    // The class info above gives the exported interface its D-Bus name, and the parameter types
    // form the call's signature. Changing either would make the inhibitor's calls miss this slot.
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        // A fixed cookie, so the test can tell that the same number comes back in UnInhibit.
        return 7;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// The desktop portal's Inhibit, for desktops without a screen saver service.
class FakeInhibitPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    QStringList calls;

public Q_SLOTS:
    // Records the flags and the reason, which the portal call carries inside the options map
    // rather than as an argument of its own.
    QDBusObjectPath Inhibit(const QString&, uint flags, const QVariantMap& options)
    {
        calls << QStringLiteral("Inhibit %1: %2").arg(flags).arg(options.value(QStringLiteral("reason")).toString());
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1/t"));
    }
};

} // namespace

class DisplaySleepInhibitorTest : public QObject {
    Q_OBJECT

    PrivateBus m_bus;

private Q_SLOTS:
    void theScreenSaverKeepsTheDisplayAwakeWhileAsked()
    {
        FakeScreenSaver saver;
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("saver"));
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        DisplaySleepInhibitor inhibitor(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("player")),
                                        QStringLiteral("Korvel"));
        QSignalSpy held(&inhibitor, &DisplaySleepInhibitor::heldChanged);
        inhibitor.setInhibited(true, QStringLiteral("Playing a video"));
        // Repeating the request while the first is pending or held must not send a second Inhibit;
        // the call list below has just one.
        inhibitor.setInhibited(true, QStringLiteral("Playing a video"));
        // Waits until the hold is reported before letting go, so the release below acts on an
        // established hold with a known cookie.
        QTRY_COMPARE(held.size(), 1);
        inhibitor.setInhibited(false, QString());
        // The release also crosses the bus, so it is awaited. Cookie 7 from the fake has to appear
        // in it.
        QTRY_COMPARE(saver.calls, (QStringList{"Inhibit Korvel: Playing a video", "UnInhibit 7"}));
        // The bus is shared, and with this name still owned the portal test would not run without
        // a screen saver. The fake is also a local object that ends with this test.
        server.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        server.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    void thePortalAnswersWithoutAScreenSaver()
    {
        FakeInhibitPortal portal;
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("inhibit portal"));
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        // Uses a connection name of its own, since asking for a name already in use would hand
        // back the earlier connection.
        DisplaySleepInhibitor inhibitor(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("viewer")),
                                        QStringLiteral("Korvel"));
        QSignalSpy held(&inhibitor, &DisplaySleepInhibitor::heldChanged);
        inhibitor.setInhibited(true, QStringLiteral("Playing a video"));
        QTRY_COMPARE(held.size(), 1);
        // No wait is needed: the fake records the call before it replies, and the hold was
        // reported after that.
        QCOMPARE(portal.calls, QStringList{"Inhibit 8: Playing a video"});
        inhibitor.setInhibited(false, QString());
        // Compared at once, so giving up a portal hold must report the change within
        // setInhibited() itself.
        QCOMPARE(held.size(), 2);
        server.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        server.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
};
KORVEL_TEST_CLASS(DisplaySleepInhibitorTest);

#include "tst_display_sleep_inhibitor.moc"
