#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>

using namespace korvel::test;

// A person opens the settings with Ctrl+comma and changes a setting on a
// page: the preference file holds the new value at once, and a kill -9
// right after loses nothing.
class SettingsRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the
    // sidebar's Downloads entry and the stepper's minus button.
    static constexpr QPoint downloadsEntry{360, 216};
    static constexpr QPoint stepperMinus{1023, 171};
    // The sidebar's Advanced entry, and the geo bypass row of its page
    // while quiet hours are off.
    static constexpr QPoint advancedEntry{360, 423};
    static constexpr QPoint geoBypassRow{700, 546};

    QString preferencesFile() const {
        return QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json"));
    }
    // The stored count of parallel downloads; -1 while none is stored.
    int storedConcurrency() const {
        const QString value = storedValue(QStringLiteral("settings_max_concurrent_downloads"));
        return value.isEmpty() ? -1 : value.toInt();
    }
    // The text of a key's stored value in the preference file; empty while none is stored.
    QString storedValue(const QString& key) const {
        QFile file(preferencesFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpression value(QStringLiteral("\"") + QRegularExpression::escape(key) +
                                       QStringLiteral("\"\\s*:\\s*([^,}\\s]+)"));
        const QRegularExpressionMatch match = value.match(QString::fromUtf8(file.readAll()));
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // A fresh start, Ctrl+comma, then the sidebar entry at `entry`.
    void openSettingsPage(QPoint entry) {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QImage before = windowPicture();
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 "Ctrl+comma opened nothing");
        saveShot(QStringLiteral("settings-opened"));
        before = windowPicture();
        m_display->click(m_app->at(entry.x(), entry.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 "the sidebar entry showed no other page");
    }

private Q_SLOTS:
    void initTestCase() { ROAD_STEP(prepareSuite()); }
    void cleanup() { finishRoad(); }

    void lowerConcurrencyFromTheSettingsScreen() {
        ROAD_STEP(openSettingsPage(downloadsEntry));
        saveShot(QStringLiteral("settings-downloads"));

        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedConcurrency() == 2; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
        saveShot(QStringLiteral("settings-two-at-once"));

        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QCOMPARE(storedConcurrency(), 2);
    }

    // The person opens the Advanced page and turns the geo bypass on: the
    // preference file holds it at once, and a kill -9 right after loses nothing.
    void turnOnTheGeoBypassOnTheAdvancedPage() {
        ROAD_STEP(openSettingsPage(advancedEntry));
        saveShot(QStringLiteral("settings-advanced"));
        QCOMPARE(storedValue(QStringLiteral("settings_geo_bypass")), QString());

        m_display->click(m_app->at(geoBypassRow.x(), geoBypassRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedValue(QStringLiteral("settings_geo_bypass")) == u"true"; },
                                 roadBound(15000)),
                 qPrintable(QStringLiteral("stored: ") + storedValue(QStringLiteral("settings_geo_bypass"))));
        saveShot(QStringLiteral("settings-geo-bypass-on"));

        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QCOMPARE(storedValue(QStringLiteral("settings_geo_bypass")), QStringLiteral("true"));
    }
};

KORVEL_TEST_CLASS(SettingsRoadTest);

#include "tst_settings_road.moc"
