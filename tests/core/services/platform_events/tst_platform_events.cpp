/*
 * Checks three sources of desktop events: power event names passed to a handler, logind signals
 * read from D-Bus, and the colour scheme read from the settings portal. The D-Bus tests share one
 * private bus, on which a second connection plays the system service. Logind signals arrive on
 * their own and are awaited, while the colour scheme is fetched by an explicit refresh().
 */
#include "core/platform/desktop/platform_events.h"
#include "support/private_bus.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The settings portal's Read, answering a fixed colour scheme.
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Public so that a test can change the answer between two reads.
    uint scheme = 1;

public Q_SLOTS:
    // The value is wrapped twice, a variant inside a variant, so the reader has to unwrap both
    // layers to reach the number.
    QDBusVariant Read(const QString&, const QString&) { return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))); }
};

} // namespace

class PlatformEventsTest : public QObject {
    Q_OBJECT

    PrivateBus m_bus;

private Q_SLOTS:
    void powerEvents()
    {
        PowerEventService service;
        QList<PowerEvent> seen;
        // The handler writes to the local list by reference, so the list must live as long as
        // events can arrive.
        service.start([&](PowerEvent e) -> QCoro::Task<> {
            seen.append(e);
            co_return;
        });
        waitTask(service.handlePowerEvent(QStringLiteral("suspend")));
        // An unknown name and a value that is not text are both ignored without an error; neither
        // shows up in the final list.
        waitTask(service.handlePowerEvent(QStringLiteral("hibernate")));
        waitTask(service.handlePowerEvent(42));
        waitTask(service.handlePowerEvent(QStringLiteral("resume")));
        service.stop();
        // After stop() even a known event no longer reaches the handler. Six steps, start aside,
        // therefore leave two entries: suspend and resume.
        waitTask(service.handlePowerEvent(QStringLiteral("suspend")));
        QCOMPARE(seen, (QList<PowerEvent>{PowerEvent::suspend, PowerEvent::resume}));
    }

    // logind's signals become power events and the end of the session.
    void logindSignals()
    {
        QVERIFY(!m_bus.address().isEmpty());
        QDBusConnection logind = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("logind"));
        // Claims logind's name before the listener is created, so the signals sent below come from
        // the owner of that name.
        QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        LogindEvents events(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("app")));
        QVERIFY(events.connected());
        QSignalSpy power(&events, &LogindEvents::powerEvent);
        QSignalSpy ending(&events, &LogindEvents::sessionEnding);
        // Builds the signal message by hand, so no object has to be registered at logind's path.
        // The flag is true when the sleep or shutdown is about to begin and false when it is over.
        const auto emitSignal = [&](const QString& name, bool start) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                              QStringLiteral("org.freedesktop.login1.Manager"), name);
            message << start;
            logind.send(message);
        };
        emitSignal(QStringLiteral("PrepareForSleep"), true);
        emitSignal(QStringLiteral("PrepareForSleep"), false);
        emitSignal(QStringLiteral("PrepareForShutdown"), true);
        // The shutdown signal was sent last and the bus keeps the order of one sender, so once it
        // has arrived both sleep signals have too. The checks below need no wait of their own.
        QTRY_COMPARE(ending.size(), 1);
        QCOMPARE(ending.first().first().toString(), QStringLiteral("logind_shutdown"));
        QCOMPARE(power.size(), 2);
        QCOMPARE(power[0].first().toString(), QStringLiteral("suspend"));
        QCOMPARE(power[1].first().toString(), QStringLiteral("resume"));
    }

    void colourScheme()
    {
        FakePortal portal;
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("portal"));
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        PortalColorScheme scheme(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("reader")));
        waitTask(scheme.refresh());
        QCOMPARE(scheme.prefersDark(), std::optional(true));
        // The new value is seen after another refresh(): 1 was read as dark, 2 is read as not
        // dark.
        portal.scheme = 2;
        waitTask(scheme.refresh());
        QCOMPARE(scheme.prefersDark(), std::optional(false));
        // 0 gives an empty optional, meaning no preference. That differs from an optional holding
        // false, for which this check would fail.
        QVERIFY(!PortalColorScheme::fromPortalValue(QVariant(0u)));
    }
};
KORVEL_TEST_CLASS(PlatformEventsTest);

#include "tst_platform_events.moc"
