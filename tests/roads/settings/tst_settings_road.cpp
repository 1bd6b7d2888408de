#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <csignal>
#include <httplib.h>
#include <mutex>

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
    // The Files entry, and the download folder row of its page.
    static constexpr QPoint filesEntry{360, 268};
    static constexpr QPoint downloadFolderRow{700, 131};
    // The search field over the sidebar, and its first result.
    static constexpr QPoint searchField{360, 120};
    static constexpr QPoint firstResult{360, 175};
    // A setting of the backup card chosen from the search: the Advanced page
    // scrolled to its end, where that card is, with the export and import rows.
    static constexpr QPoint exportRow{700, 538};
    static constexpr QPoint importRow{700, 584};
    // The rail's About entry, and the update row of the About page.
    static constexpr QPoint aboutEntry{76, 329};
    static constexpr QPoint updateRow{700, 276};

    double m_clipSeconds = 0;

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
    void openSettingsPage(QPoint entry, const QProcessEnvironment& environment = {}) {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        QImage before = windowPicture();
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 "Ctrl+comma opened nothing");
        saveShot(QStringLiteral("settings-opened"));
        ROAD_STEP(clickForChange(entry, "the sidebar entry showed no other page"));
    }

    // Clicks `at` and waits for the window to show something else and settle.
    void clickForChange(QPoint at, const char* failure) {
        const QImage before = windowPicture();
        m_display->click(m_app->at(at.x(), at.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 failure);
    }

    // Types `query` into the settings search and opens its first result.
    void openSearchResult(const QString& query) {
        m_display->click(m_app->at(searchField.x(), searchField.y()));
        const QImage before = windowPicture();
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(query);
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 qPrintable(QStringLiteral("the search for %1 showed nothing").arg(query)));
        ROAD_STEP(clickForChange(firstResult, "the first result opened nothing"));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        ROAD_STEP(m_clipSeconds = serveMadeClip("/([a-z0-9-]+)/clip.mp4", 3));
        m_server.start();
    }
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

    // The person picks another download folder on the Files page: the
    // preference file names it, and the next download lands there.
    void changeTheDownloadFolderThenDownload() {
        ROAD_STEP(openSettingsPage(filesEntry));
        saveShot(QStringLiteral("settings-files"));
        const QString elsewhere = QDir(m_home->root()).filePath(QStringLiteral("Elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));

        ROAD_STEP(openDialogWith(downloadFolderRow, "the download folder row"));
        saveShot(QStringLiteral("settings-folder-dialog"));
        ROAD_STEP(typeIntoDialogPathBar(elsewhere));
        m_display->click(m_app->at(dialogAccept.x(), dialogAccept.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedValue(QStringLiteral("settings_download_path")).contains(elsewhere); },
                                 roadBound(15000)),
                 qPrintable(QStringLiteral("stored: ") + storedValue(QStringLiteral("settings_download_path"))));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-folder-chosen"));

        const QString url = m_server.baseUrl() + QStringLiteral("/elsewhere/clip.mp4");
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        const QString file = completedFile(url, m_clipSeconds);
        QVERIFY2(file.startsWith(elsewhere + QLatin1Char('/')), qPrintable(file));
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
    }

    // The person exports the settings, changes one, and imports the backup:
    // the changed setting is back as it was exported.
    void exportThenImportBringsASettingBack() {
        ROAD_STEP(openSettingsPage(downloadsEntry));
        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY(QTest::qWaitFor([&] { return storedConcurrency() == 2; }, roadBound(15000)));

        ROAD_STEP(openSearchResult(QStringLiteral("Export")));
        saveShot(QStringLiteral("settings-export-found"));
        const QString backup = QDir(m_home->root()).filePath(QStringLiteral("korvel_settings_backup.json"));
        ROAD_STEP(openDialogWith(exportRow, "the export row"));
        saveShot(QStringLiteral("settings-export-dialog"));
        // The save dialog proposes the backup's name in the home folder.
        m_display->click(m_app->at(dialogAccept.x(), dialogAccept.y()));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(backup); }, roadBound(15000)), "no backup was written");
        QFile written(backup);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY2(written.readAll().contains("\"settings_max_concurrent_downloads\": 2"), "the backup lacks the count");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-exported"));

        ROAD_STEP(clickForChange(downloadsEntry, "the Downloads entry showed no other page"));
        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY(QTest::qWaitFor([&] { return storedConcurrency() == 1; }, roadBound(15000)));

        ROAD_STEP(openSearchResult(QStringLiteral("Import")));
        ROAD_STEP(openDialogWith(importRow, "the import row"));
        saveShot(QStringLiteral("settings-import-dialog"));
        ROAD_STEP(typeIntoDialogPathBar(backup));
        QVERIFY2(QTest::qWaitFor([&] { return storedConcurrency() == 2; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-imported"));
        QVERIFY(m_app->running());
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

private:
    // The release server's manifest of `version`, whose package nobody fetches here.
    static std::string manifestOffering(const QByteArray& version) {
        return QStringLiteral(R"({"version": "%1", "mandatory": false, "changelog": "A test release.",)"
                              R"( "downloads": {"linux": "https://127.0.0.1:9/none.tar.gz"},)"
                              R"( "checksums": {"linux": "%2"}, "file_sizes": {"linux": 1}})")
            .arg(QString::fromLatin1(version), QString(64, QLatin1Char('0')))
            .toStdString();
    }
};

KORVEL_TEST_CLASS(SettingsRoadTest);

#include "tst_settings_road.moc"
