/*
 * Drives the desktop notification service against a fake notification server on a private D-Bus
 * daemon. client() builds a service with its own recording callbacks, the service sends its
 * requests over the bus, and the fake records them for the tests to compare. In the other
 * direction a test emits ActionInvoked on the fake, which travels back over the bus to the
 * service's click and button handlers. That return path needs a running event loop, so its results
 * are awaited with the QTRY macros. The bus, the fake server and its id counter are shared by all
 * tests in the class.
 */
#include "core/services/notifications/desktop_notifications.h"
#include "core/services/notifications/notification_service.h"
#include "support/fake_notification_server.h"
#include "support/private_bus.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QProcess>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class NotificationServiceTest : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    QString m_address;
    FakeNotificationServer m_server;

    // Stands in for real translations by making key and arguments visible: update.restartApp with
    // the argument appName becomes update.restartApp(appName), while a key without arguments comes
    // back unchanged. Expected button labels can therefore be written as keys.
    QString translate(const QString& key, const QStringList& arguments)
    {
        return key + (arguments.isEmpty() ? QString() : QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1Char(')'));
    }

    struct Client {
        std::shared_ptr<DBusDesktopNotifications> desktop;
        std::unique_ptr<NotificationService> service;
        QStringList folders;
    };

    // Builds a service that is ready to show notifications. Qt returns the existing connection
    // when a name is already in use, so successive clients share the one called "client".
    std::unique_ptr<Client> client()
    {
        auto c = std::make_unique<Client>();
        c->desktop = std::make_shared<DBusDesktopNotifications>(
            QStringLiteral("Korvel"), QStringLiteral("com.korvel.app"),
            QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
        // The folder callback keeps this raw pointer. It stays valid when the unique_ptr is
        // returned, since the Client itself remains at the same heap address.
        Client* raw = c.get();
        c->service = std::make_unique<NotificationService>(
            c->desktop, [this](const QString& k, const QStringList& a) { return translate(k, a); },
            [raw](const QString& folder) { raw->folders.append(folder); });
        c->service->initialize();
        return c;
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests. An empty address means there is no bus to connect
    // to, so the run stops here.
    void initTestCase()
    {
        m_address = m_bus.address();
        QVERIFY(!m_address.isEmpty());
        // The connection stays open under its name after this local handle goes away, so the fake
        // keeps answering in the later tests.
        QDBusConnection server = QDBusConnection::connectToBus(m_address, QStringLiteral("server"));
        QVERIFY(server.isConnected());
        // The object goes up before the service name is claimed, so whoever sees the name also
        // finds the object. Exporting the signals is what carries ActionInvoked from the fake to
        // the clients.
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    // Runs before each test and clears the records, but not nextId, so server ids go on counting
    // from one test to the next.
    void init()
    {
        m_server.calls.clear();
        m_server.closedIds.clear();
    }

    // The second notification under one identifier replaces the first by
    // its server id; the desktop entry and the folder button go along.
    void replacesByIdentifier()
    {
        auto c = client();
        QVERIFY(waitTask(c->service->showIdentified(QStringLiteral("download-1"), QStringLiteral("Done"), QStringLiteral("a.mp4"),
                                                    {}, QStringLiteral("/tmp/media"))));
        QVERIFY(waitTask(c->service->showIdentified(QStringLiteral("download-1"), QStringLiteral("Done"), QStringLiteral("b.mp4"))));
        QCOMPARE(m_server.calls.size(), 2);
        // Taken after both calls have been recorded, because a further append could move the
        // list's elements and leave the reference dangling.
        const auto& first = m_server.calls[0];
        QCOMPARE(first.appName, QStringLiteral("Korvel"));
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.korvel.app"));
        // Actions are a flat list of key and label pairs. The body click is "default" with an
        // empty label, and the folder button takes key "0".
        QCOMPARE(first.actions, (QStringList{QStringLiteral("default"), QString(), QStringLiteral("0"),
                                            QStringLiteral("notification.openFolder")}));
        // Expects the first notification to have received id 1. That holds while this test runs
        // before the others that show something, since ids are not reset.
        QCOMPARE(m_server.calls[1].replacesId, 1u);
        // This call passed no folder, so the folder button is gone and only the body click is
        // left.
        QCOMPARE(m_server.calls[1].actions, (QStringList{QStringLiteral("default"), QString()}));
    }

    // Body clicks run the window's click first; buttons reach the handler;
    // the update-ready "Later" button dismisses it, and its body click opens
    // without the window's click.
    void routesClicksAndButtons()
    {
        auto c = client();
        QStringList clicks;
        c->service->onNotificationClick = [&]() -> QCoro::Task<> {
            clicks.append(QStringLiteral("window"));
            co_return;
        };
        QList<int> pressed;
        QVERIFY(waitTask(c->service->showWithActions(
            QStringLiteral("messages-fix-x"), QStringLiteral("Fixed"), QStringLiteral("Retry?"),
            {QStringLiteral("Retry"), QStringLiteral("Dismiss")}, [&](int i) { pressed.append(i); },
            [&]() -> QCoro::Task<> {
                clicks.append(QStringLiteral("own"));
                co_return;
            })));
        // nextId is the id to be handed out next, so the one just shown has the number before it.
        const uint id = m_server.nextId - 1;
        Q_EMIT m_server.ActionInvoked(id, QStringLiteral("1"));
        Q_EMIT m_server.ActionInvoked(id, QStringLiteral("default"));
        QTRY_COMPARE(clicks, (QStringList{QStringLiteral("window"), QStringLiteral("own")}));
        // Needs no wait of its own: the button was emitted before the body click, and the bus
        // keeps that order. Key "1" arrives as index 1, the "Dismiss" button.
        QCOMPARE(pressed, QList<int>{1});

        bool restarted = false;
        QVERIFY(waitTask(c->service->showUpdateReady(
            [&]() -> QCoro::Task<> {
                clicks.append(QStringLiteral("open"));
                co_return;
            },
            [&]() -> QCoro::Task<> {
                restarted = true;
                co_return;
            })));
        const auto& ready = m_server.calls.last();
        QCOMPARE(ready.summary, QStringLiteral("autoUpdate.readyToInstall"));
        // mid(2) skips the key and label of the body click and leaves the two buttons.
        QCOMPARE(ready.actions.mid(2), (QStringList{QStringLiteral("0"), QStringLiteral("update.restartApp(appName)"),
                                                   QStringLiteral("1"), QStringLiteral("update.later")}));
        const uint readyId = m_server.nextId - 1;
        Q_EMIT m_server.ActionInvoked(readyId, QStringLiteral("default"));
        QTRY_COMPARE(clicks.last(), QStringLiteral("open"));
        // The single "window" entry dates from the first notification; this body click added none.
        QCOMPARE(clicks.count(QStringLiteral("window")), 1);
        Q_EMIT m_server.ActionInvoked(readyId, QStringLiteral("0"));
        QTRY_VERIFY(restarted);
        // The same id has already had a body click and a restart press, so the service must keep
        // its handlers after an action for this to reach the close request.
        Q_EMIT m_server.ActionInvoked(readyId, QStringLiteral("1"));
        QTRY_COMPARE(m_server.closedIds, QList<uint>{readyId});
    }

    // Before its set-up the service shows nothing and nothing throws.
    void missingServerAnswersFalse()
    {
        // The fake server is still registered on this bus. What this service lacks is the
        // initialize() call that client() makes, and the answer has to be false rather than an
        // exception.
        NotificationService lone(std::make_shared<DBusDesktopNotifications>(
                                     QStringLiteral("Korvel"), QStringLiteral("com.korvel.app"),
                                     QDBusConnection::connectToBus(m_address, QStringLiteral("lone"))),
                                 [](const QString& k, const QStringList&) { return k; }, {});
        QVERIFY(!waitTask(lone.showIdentified(QStringLiteral("x"), QStringLiteral("t"), QStringLiteral("b"))));
    }
};
KORVEL_TEST_CLASS(NotificationServiceTest);

#include "tst_notification_service.moc"
