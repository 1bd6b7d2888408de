/*
 * Checks how the notification permission is worked out and how the system's notification settings
 * are opened. The class under test receives a bus connection, a launch function and a program
 * finder, so the tests can replace all three. Permission is read from who owns the notification
 * name on a private bus. For the opener, a fake finder decides which programs exist, a recording
 * launcher notes what would have started, and captured log text shows the failures.
 */
#include "core/services/notifications/notification_system_settings.h"
#include "support/app_log_capture.h"
#include "support/private_bus.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// One recorded start request; no real process is run.
struct Launched {
    QString program;
    QStringList arguments;
};

// Makes a launcher that appends each request to the shared list and reports success or failure as
// told. The list is shared because the settings object holds the launcher while the test reads the
// results. With ok false the error output is "cannot open display", the text the "fails to start"
// row looks for in the log.
LinuxDesktopFiles::Launch recordingLaunch(std::shared_ptr<QList<Launched>> into, bool ok = true)
{
    return [into, ok](QString program, QStringList arguments) -> QCoro::Task<DesktopLaunchResult> {
        into->append({program, arguments});
        DesktopLaunchResult result;
        result.ok = ok;
        result.errorOutput = ok ? QString() : u"cannot open display"_s;
        co_return result;
    };
}
} // namespace

class NotificationSystemSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A private bus with no notification server, then with one.
    void thePermissionFollowsTheServer()
    {
        PrivateBus daemon;
        if (daemon.address().isEmpty())
            QSKIP("dbus-daemon is not available");
        // Two separate connections, so the one that asks is not the one that owns the notification
        // name.
        QDBusConnection app = QDBusConnection::connectToBus(daemon.address(), u"settings-app"_s);
        QDBusConnection server = QDBusConnection::connectToBus(daemon.address(), u"settings-server"_s);
        QVERIFY(app.isConnected() && server.isConnected());
        NotificationSystemSettings settings(app, recordingLaunch(std::make_shared<QList<Launched>>()),
                                            [](const QString&) { return QString(); });
        // Nobody owns the name yet, and a bus without a notification server counts as denied.
        QCOMPARE(waitTask(settings.checkPermission()), NotificationPermissionStatus::denied);

        // No object is exported behind the name, so owning it is enough for the answer to become
        // granted.
        QVERIFY(server.registerService(u"org.freedesktop.Notifications"_s));
        QCOMPARE(waitTask(settings.checkPermission()), NotificationPermissionStatus::granted);
        server.unregisterService(u"org.freedesktop.Notifications"_s);
        // The same settings object turns back to denied, so an earlier granted answer must not be
        // remembered.
        QCOMPARE(waitTask(settings.checkPermission()), NotificationPermissionStatus::denied);
        // Connection names are process-wide and outlive the local handles, so they are closed by
        // hand before the private bus goes away.
        QDBusConnection::disconnectFromBus(u"settings-app"_s);
        QDBusConnection::disconnectFromBus(u"settings-server"_s);
    }

    void noBusMeansDenied()
    {
        // Nothing listens at this path, so the connection is never established. The check must
        // still finish with an answer instead of failing.
        QDBusConnection nowhere = QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"settings-none"_s);
        NotificationSystemSettings settings(nowhere, recordingLaunch(std::make_shared<QList<Launched>>()),
                                            [](const QString&) { return QString(); });
        QCOMPARE(waitTask(settings.checkPermission()), NotificationPermissionStatus::denied);
        QDBusConnection::disconnectFromBus(u"settings-none"_s);
    }

    // The first settings program on PATH opens; none, or one that fails to
    // start, is logged.
    void theOpenerTakesTheFirstProgramFound_data()
    {
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("launched");
        QTest::addColumn<QString>("logged");
        // Expected launches are flattened to one list, the full program path followed by its
        // arguments, to match the comparison in the test.
        const QStringList gnome{u"/usr/bin/gnome-control-center"_s, u"notifications"_s};
        const QStringList kde{u"/usr/bin/systemsettings"_s, u"kcm_notifications"_s};
        // With both programs present GNOME's is expected, which fixes the search order.
        QTest::newRow("both") << QStringList{u"gnome-control-center"_s, u"systemsettings"_s} << true << gnome << QString();
        QTest::newRow("only KDE") << QStringList{u"systemsettings"_s} << true << kde << QString();
        // The starts flag has no effect here, because nothing is found and the launcher is never
        // called.
        QTest::newRow("neither") << QStringList() << true << QStringList()
                                 << u"No notification settings program on PATH"_s;
        QTest::newRow("fails to start") << QStringList{u"systemsettings"_s} << false << kde
                                        << u"cannot open display"_s;
    }
    void theOpenerTakesTheFirstProgramFound()
    {
        QFETCH(QStringList, onPath);
        QFETCH(bool, starts);
        QFETCH(QStringList, launched);
        QFETCH(QString, logged);
        // Created before the opener runs, so that its messages are captured.
        AppLogCapture log;
        auto calls = std::make_shared<QList<Launched>>();
        // No connection was made under this name, so the handle is not connected; the opener has
        // to work without a bus.
        NotificationSystemSettings settings(QDBusConnection(u"unused"_s), recordingLaunch(calls, starts),
                                            [onPath](const QString& name) {
                                                // An empty string is how the finder says that a
                                                // program is not on PATH.
                                                return onPath.contains(name) ? u"/usr/bin/"_s + name : QString();
                                            });
        waitTask(settings.openSystemNotificationSettings());
        if (launched.isEmpty()) {
            QVERIFY(calls->isEmpty());
        } else {
            // Exactly one start, even in the "both" row where two programs could be found.
            QCOMPARE(calls->size(), 1);
            QCOMPARE(QStringList{calls->first().program} + calls->first().arguments, launched);
        }
        // Rows that expect a successful start leave this text empty and make no claim about the
        // log.
        if (!logged.isEmpty())
            QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
    }
};

KORVEL_TEST_CLASS(NotificationSystemSettingsTest);

#include "tst_notification_system_settings.moc"
