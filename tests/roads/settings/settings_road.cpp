/*
 * Prepares, once per test class, the notification server and clips the settings roads share, and
 * finishes the road after each test.
 */
#include "settings_road.h"

namespace korvel::test {

void SettingsRoad::initTestCase() {
    ROAD_STEP(prepareSuite());
    QDBusConnection desktop = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("road-desktop"));
    QVERIFY2(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals),
             "the notification server could not be put on the bus");
    // The name is claimed after the object is registered, so a caller finding it can reach the
    // object.
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ROAD_STEP(m_clipSeconds = serveMadeClip("/([a-z0-9-]+)/clip.mp4", 3));
    ROAD_STEP(serveLargeClip());
    // Started last, so no request comes before the large clip's route exists.
    m_server.start();
}

void SettingsRoad::cleanup() {
    finishRoad();
}

} // namespace korvel::test
