#include "support/test_registry.h"
#include "settings_road.h"

using namespace korvel::test;

// A person opens the settings with Ctrl+comma and changes a setting on the
// General, Player, Advanced or About page: the preference file holds the new
// value at once, a kill -9 right after loses nothing, and the app does what
// the value asks.
class SettingsPagesRoadTest : public SettingsRoad {
    Q_OBJECT

private Q_SLOTS:
    // The person turns launch at login on and off again, notifications off
    // and close to tray off, on the General page: the autostart entry comes
    // and goes, the values outlive a kill -9, a download that finishes
    // while the window is hidden raises no notification, and closing the
    // window ends the app.
    void theGeneralPageSwitchesTakeEffect() {
        ROAD_STEP(openSettingsPage(generalEntry));
        saveShot(QStringLiteral("settings-general"));
        const QDir autostart(QDir(m_home->root()).filePath(QStringLiteral(".config/autostart")));
        const auto entries = [&] { return autostart.entryList({QStringLiteral("*.desktop")}, QDir::Files); };
        QCOMPARE(entries(), QStringList());
        m_display->click(m_app->at(launchAtLoginSwitch.x(), launchAtLoginSwitch.y()));
        QVERIFY2(QTest::qWaitFor([&] { return entries().size() == 1; }, roadBound(15000)), "no autostart entry came");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-launch-at-login-on"));
        m_display->click(m_app->at(launchAtLoginSwitch.x(), launchAtLoginSwitch.y()));
        QVERIFY2(QTest::qWaitFor([&] { return entries().isEmpty(); }, roadBound(15000)),
                 qPrintable(entries().join(QLatin1Char(' '))));

        m_display->click(m_app->at(notificationsSwitch.x(), notificationsSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_notifications_enabled"), QStringLiteral("false")));
        m_display->click(m_app->at(closeToTraySwitch.x(), closeToTraySwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("minimize_to_tray"), QStringLiteral("false")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-general-changed"));

        ROAD_STEP(killThenRestart());
        QCOMPARE(storedValue(QStringLiteral("settings_notifications_enabled")), QStringLiteral("false"));
        QCOMPARE(storedValue(QStringLiteral("minimize_to_tray")), QStringLiteral("false"));
        QCOMPARE(entries(), QStringList());

        const QString url = m_server.baseUrl() + QStringLiteral("/quiet/clip.mp4");
        ROAD_STEP(startFromUrlField(url));
        m_notifications.calls.clear();
        m_display->xdotool({QStringLiteral("windowunmap"), QString::number(m_app->window())});
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        // A notification would follow the finish within moments.
        QVERIFY(!QTest::qWaitFor([&] { return !m_notifications.calls.isEmpty(); }, roadBound(3000)));
        QVERIFY2(m_notifications.calls.isEmpty(),
                 qPrintable(QStringLiteral("%1 notifications arrived").arg(m_notifications.calls.size())));
        m_display->xdotool({QStringLiteral("windowmap"), QString::number(m_app->window())});
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        m_display->click(m_app->at(closeButton.x(), closeButton.y()));
        QVERIFY2(m_app->waitForExit(roadBound(30000)), "closing the window left the app running");
    }

    // The person plays a clip, turns hardware decoding off on the Player
    // page, and later on again: the preference file holds false, then true,
    // each outlives a kill -9, and every player set up afterwards asks mpv
    // for hwdec "no", then "auto-safe". Only the request is checked: this
    // machine has no GPU to decode on, so what mpv then picks is software.
    void theHardwareDecodingSwitchReachesThePlayer() {
        const QString requests = m_work.filePath(QStringLiteral("hwdec.log"));
        QFile::remove(requests);
        QProcessEnvironment recorded;
        recorded.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("KORVEL_MPV_OPTION_RECORDER"));
        recorded.insert(QStringLiteral("KORVEL_MPV_OPTION_LOG"), requests);
        QVERIFY2(!recorded.value(QStringLiteral("LD_PRELOAD")).isEmpty(), "no recorder to preload");
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp({}, recorded));
        ROAD_STEP(waitForHomeScreen());
        const QString url = m_server.baseUrl() + QStringLiteral("/decoded/clip.mp4");
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        ROAD_STEP(playNewestRowDecodedWith(requests, QStringLiteral("auto-safe")));

        const QString key = QStringLiteral("player.enableHardwareDecode");
        for (const auto& [stored, wanted] : {std::pair{"false", "no"}, std::pair{"true", "auto-safe"}}) {
            ROAD_STEP(openSettingsPageOfRunningApp(playerEntry));
            m_display->click(m_app->at(hardwareDecodeSwitch.x(), hardwareDecodeSwitch.y()));
            ROAD_STEP(waitForStored(key, QLatin1String(stored)));
            QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
            saveShot(QStringLiteral("settings-player-hwdec-%1").arg(QLatin1String(stored)));
            ROAD_STEP(killThenRestart(recorded));
            QCOMPARE(storedValue(key), QLatin1String(stored));
            ROAD_STEP(playNewestRowDecodedWith(requests, QLatin1String(wanted)));
        }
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

        ROAD_STEP(killThenRestart());
        QCOMPARE(storedValue(QStringLiteral("settings_geo_bypass")), QStringLiteral("true"));
    }

    // The person checks for an update on the About page against the release
    // server: while it offers this version nothing opens; once it offers a
    // newer one the update dialog does.
    void checkForAnUpdateOnTheAboutPage() {
        const TestCertificate certificate = TestCertificate::create(m_work.path());
        LocalHttpServer releases(certificate);
        std::mutex lock;
        QByteArray offered = "0.0.1";
        std::atomic<int> checks{0};
        releases.server().Get("/releases/korvel/stable/version.json",
                              [&](const httplib::Request&, httplib::Response& response) {
                                  const std::lock_guard<std::mutex> held(lock);
                                  ++checks;
                                  response.set_content(manifestOffering(offered), "application/json");
                              });
        releases.start();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_RELEASE_SERVER"), releases.baseUrl());
        environment.insert(QStringLiteral("KORVEL_RELEASE_CA"), certificate.certificatePath);
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(clickForChange(aboutEntry, "the About entry showed nothing"));
        saveShot(QStringLiteral("about-opened"));

        const int before = checks.load();
        m_display->click(m_app->at(updateRow.x(), updateRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return checks.load() > before; }, roadBound(15000)),
                 "the update row asked the release server nothing");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("about-up-to-date"));
        QVERIFY(!modalShowing());

        {
            const std::lock_guard<std::mutex> held(lock);
            offered = "99.0.0";
        }
        m_display->click(m_app->at(updateRow.x(), updateRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(15000)), "no update dialog opened");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("about-update-offered"));
    }

    // The person opens each link of the About page: the desktop's opener
    // gets the brand's terms, privacy and contact addresses.
    void theAboutLinksOpenThroughTheDesktop() {
        const QString stubs = m_work.filePath(QStringLiteral("opener"));
        const QString opened = QDir(stubs).filePath(QStringLiteral("opened.txt"));
        QVERIFY(QDir().mkpath(stubs));
        {
            QFile opener(QDir(stubs).filePath(QStringLiteral("xdg-open")));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened.txt\"\n");
            opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        }
        QFile::remove(opened);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(clickForChange(aboutEntry, "the About entry showed nothing"));
        saveShot(QStringLiteral("about-links"));
        const auto lines = [&] {
            QFile file(opened);
            return file.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       : QStringList();
        };
        const QStringList expected{QStringLiteral("https://korvel.app/terms"),
                                   QStringLiteral("https://korvel.app/privacy"),
                                   QStringLiteral("mailto:support@korvel.app")};
        for (int at = 0; at < aboutLinks.size(); ++at) {
            m_display->click(m_app->at(aboutLinks[at].x(), aboutLinks[at].y()));
            QVERIFY2(QTest::qWaitFor([&] { return lines().size() == at + 1; }, roadBound(15000)),
                     qPrintable(lines().join(QLatin1Char(' '))));
        }
        QCOMPARE(lines(), expected);
        QVERIFY(m_app->running());
    }
};

KORVEL_TEST_CLASS(SettingsPagesRoadTest);

#include "tst_settings_pages_road.moc"
