#include "support/test_registry.h"
#include "settings_road.h"

using namespace korvel::test;

// The download folder picked and refused, the proxy a download goes through,
// and the settings exported and imported again.
class SettingsFilesRoadTest : public SettingsRoad {
    Q_OBJECT

public:
    SettingsFilesRoadTest() { m_toastCountdownAside = true; }

private Q_SLOTS:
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

    // The person picks a folder they may not write to: the app says so and
    // keeps the folder it had. When the folder chosen turns read-only later,
    // a link the person starts says why under the field and starts nothing.
    void aReadOnlyFolderIsRefused() {
        // Tests run as root, for whom permission bits do not count: only a
        // read-only mount, private to this program and what it starts, is.
        ROAD_STEP(enterPrivateMounts());
        const QString locked = m_work.filePath(QStringLiteral("locked"));
        const QString later = m_work.filePath(QStringLiteral("later"));
        const auto unmount = qScopeGuard([&] {
            for (const QString& folder : {locked, later})
                static_cast<void>(::umount2(folder.toUtf8().constData(), MNT_DETACH));
        });
        ROAD_STEP(mountTmpfs(locked, MS_RDONLY));
        ROAD_STEP(mountTmpfs(later, 0));
        ROAD_STEP(openSettingsPage(filesEntry));
        const QString before = storedValue(QStringLiteral("settings_download_path"));

        ROAD_STEP(chooseDownloadFolder(locked));
        saveShot(QStringLiteral("settings-folder-read-only"));
        QCOMPARE(storedValue(QStringLiteral("settings_download_path")), before);
        // A refused folder is never stored; the chosen one is, at once.
        ROAD_STEP(chooseDownloadFolder(later));
        ROAD_STEP(
            waitForStored(QStringLiteral("settings_download_path"), QStringLiteral("\"%1\"").arg(later)));
        QVERIFY2(before != storedValue(QStringLiteral("settings_download_path")), qPrintable(before));

        QVERIFY2(::mount(nullptr, later.toUtf8().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0,
                 strerror(errno));
        // The line under the link's controls, where the start says what stopped it.
        const QRect startNote(QPoint(288, 245), QSize(820, 28));
        const QString url = m_server.baseUrl() + QStringLiteral("/locked/clip.mp4");
        ROAD_STEP(pasteIntoUrlField(url));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        const QImage noNote = windowPicture().copy(startNote);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(startNote) != noNote && screenSettled(); },
                                 roadBound(15000)),
                 "the start said nothing");
        saveShot(QStringLiteral("settings-folder-turned-read-only"));
        // Given the time a start takes, none began.
        QVERIFY(!QTest::qWaitFor([&] { return !findRow(url).url.isEmpty() || !RoadHome::filesIn(later).isEmpty(); },
                                 roadBound(3000)));
        QVERIFY2(findRow(url).url.isEmpty(), qPrintable(describe(rows())));
        QCOMPARE(RoadHome::filesIn(later), QStringList());
    }

    // The person sets a proxy with a name and password, turns the geo bypass
    // on and raises the connection timeout on the Advanced page: the next
    // download goes through that proxy, signed in, and the tool runs with
    // the chosen values while the password is in none of its arguments, the
    // preference file or a backup. A Firefox profile folder makes Firefox
    // the cookie source offered.
    void aDownloadGoesThroughTheProxySetOnTheAdvancedPage() {
        const QByteArray password = "pr0xy-Secret";
        LocalHttpServer proxy;
        std::atomic<int> signedIn{0};
        std::atomic<int> refused{0};
        const auto body = std::make_shared<const std::string>(m_largeClip.toStdString());
        const std::string expected = "Basic " + QByteArray("walker:" + password).toBase64().toStdString();
        // A forward proxy asks for the whole URL; only it reaches the
        // closed port the link names.
        proxy.server().Get(".*/proxied/clip.mkv", [&, body](const httplib::Request& request,
                                                           httplib::Response& response) {
            if (request.get_header_value("Proxy-Authorization") != expected) {
                ++refused;
                response.status = 407;
                response.set_header("Proxy-Authenticate", "Basic realm=\"road\"");
                return;
            }
            ++signedIn;
            clampRangesToBody(request, body->size());
            response.set_content(*body, "video/x-matroska");
        });
        proxy.start();
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(makeFirefoxProfile());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));

        ROAD_STEP(openDialogWith(proxyRow, "the proxy row"));
        saveShot(QStringLiteral("settings-proxy-dialog"));
        const QString proxyUrl = QStringLiteral("http://walker:%1@127.0.0.1:%2")
                                     .arg(QString::fromLatin1(password))
                                     .arg(proxy.port());
        m_display->type(proxyUrl);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return storedValue(QStringLiteral("settings_proxy_url")).contains(
                                               QStringLiteral(":%1").arg(proxy.port())); },
                                 roadBound(15000)),
                 qPrintable(QStringLiteral("stored: ") + storedValue(QStringLiteral("settings_proxy_url"))));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-proxy-set"));
        // The geo bypass row adds a country row above the slider when it turns on.
        m_display->click(m_app->at(timeoutThumb.x(), timeoutThumb.y()));
        m_display->key(QStringLiteral("Right"));
        ROAD_STEP(waitForStored(QStringLiteral("settings_socket_timeout"), QStringLiteral("40")));
        m_display->click(m_app->at(geoBypassRow.x(), geoBypassRow.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_geo_bypass"), QStringLiteral("true")));
        for (int notch = 0; notch < 10; ++notch)
            m_display->click(m_app->at(800, 500), 5);
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-advanced-scrolled"));
        ROAD_STEP(clickForChange(cookieDropdown, "the cookie browser drop-down opened nothing"));
        saveShot(QStringLiteral("settings-cookie-browsers"));
        m_display->click(m_app->at(secondMenuChoice.x(), secondMenuChoice.y()));
        ROAD_STEP(waitForStored(QStringLiteral("cookie_import_browser"), QStringLiteral("\"firefox\"")));

        const QString url = QStringLiteral("http://127.0.0.1:9/proxied/clip.mkv");
        ROAD_STEP(startFromUrlField(url));
        // Every run of the tool for the link, as /proc shows its arguments.
        QStringList toolRuns;
        const bool done = QTest::qWaitFor(
            [&] {
                for (const QString& arguments : argumentsOfProcessesNaming(url))
                    if (!toolRuns.contains(arguments))
                        toolRuns << arguments;
                const DownloadRow row = findRow(url);
                return row.status == u"completed" || row.status == u"failed";
            },
            roadBound(120000));
        QVERIFY2(done && findRow(url).status == u"completed", qPrintable(describe(rows())));
        QVERIFY2(signedIn.load() > 0, qPrintable(QStringLiteral("refused: %1").arg(refused.load())));
        // The download's own runs of yt-dlp report their progress; the short
        // runs that look at the link first are seen only when a look at the
        // processes happens to land on one.
        const auto downloadRun = [](const QString& arguments) {
            return arguments.contains(QStringLiteral("/yt-dlp ")) && arguments.contains(QStringLiteral("--progress-template"));
        };
        QVERIFY2(std::any_of(toolRuns.cbegin(), toolRuns.cend(), downloadRun),
                 qPrintable(QStringLiteral("no download run of yt-dlp was seen: ") + toolRuns.join(QLatin1Char('\n'))));
        for (const QString& arguments : toolRuns) {
            QVERIFY2(!arguments.contains(QString::fromLatin1(password)), qPrintable(arguments));
            if (!downloadRun(arguments))
                continue;
            // Qt Test cuts a long message: the option's own words and the stored value come first.
            const qsizetype timeout = arguments.indexOf(QStringLiteral("--socket-timeout"));
            QVERIFY2(arguments.contains(QStringLiteral("--socket-timeout 40")),
                     qPrintable(QStringLiteral("%1 (stored %2) in: %3")
                                    .arg(timeout < 0 ? QStringLiteral("no --socket-timeout") : arguments.mid(timeout, 20),
                                         storedValue(QStringLiteral("settings_socket_timeout")), arguments)));
            QVERIFY2(arguments.contains(QStringLiteral("--geo-bypass")), qPrintable(arguments));
            QVERIFY2(arguments.contains(QStringLiteral("--retries ")), qPrintable(arguments));
            QVERIFY2(arguments.contains(QStringLiteral("--cookies-from-browser firefox")), qPrintable(arguments));
        }
        QFile preferences(preferencesFile());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QVERIFY2(!preferences.readAll().contains(password), "the preference file holds the password");
        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));
        ROAD_STEP(exportSettings());
        QFile backup(backupFile());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        const QByteArray exported = backup.readAll();
        QVERIFY2(exported.contains(QByteArray::number(proxy.port())), exported.constData());
        QVERIFY2(!exported.contains(password), "the backup holds the password");
    }

    // The person exports the settings, changes one, and imports the backup:
    // the changed setting is back as it was exported. Killed with -9 as a
    // second import starts, the app leaves a readable preference file
    // holding either value.
    void exportThenImportBringsASettingBack() {
        ROAD_STEP(openSettingsPage(downloadsEntry));
        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY(QTest::qWaitFor([&] { return storedConcurrency() == 2; }, roadBound(15000)));

        ROAD_STEP(exportSettings());
        QFile written(backupFile());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY2(written.readAll().contains("\"settings_max_concurrent_downloads\": 2"), "the backup lacks the count");

        ROAD_STEP(clickForChange(downloadsEntry, "the Downloads entry showed no other page"));
        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY(QTest::qWaitFor([&] { return storedConcurrency() == 1; }, roadBound(15000)));

        ROAD_STEP(openSearchResult(QStringLiteral("Import")));
        ROAD_STEP(openDialogWith(importRow, "the import row"));
        saveShot(QStringLiteral("settings-import-dialog"));
        ROAD_STEP(typeIntoDialogPathBar(backupFile()));
        QVERIFY2(QTest::qWaitFor([&] { return storedConcurrency() == 2; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-imported"));
        QVERIFY(m_app->running());

        ROAD_STEP(clickForChange(downloadsEntry, "the Downloads entry showed no other page"));
        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY(QTest::qWaitFor([&] { return storedConcurrency() == 1; }, roadBound(15000)));
        ROAD_STEP(openSearchResult(QStringLiteral("Import")));
        ROAD_STEP(openDialogWith(importRow, "the import row"));
        ROAD_STEP(typeIntoDialogPathBar(backupFile(), false));
        ROAD_STEP(killThenRestart());
        QFile preferences(preferencesFile());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        QVERIFY2(QJsonDocument::fromJson(preferences.readAll(), &error).isObject(), qPrintable(error.errorString()));
        QVERIFY2(storedConcurrency() == 1 || storedConcurrency() == 2,
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
    }

    // The person exports the settings of a profile where many were changed,
    // and imports the backup into a fresh profile: every setting the backup
    // holds comes back with its value.
    void aFullImportFillsAFreshProfile() {
        ROAD_STEP(useSeasonedHome());
        const QJsonObject changed{{QStringLiteral("settings_max_concurrent_downloads"), 4},
                                  {QStringLiteral("settings_force_remux"), true},
                                  {QStringLiteral("settings_max_retries"), 7},
                                  {QStringLiteral("settings_auto_start_downloads"), false},
                                  {QStringLiteral("settings_auto_clipboard_detection"), false},
                                  {QStringLiteral("settings_geo_bypass"), true},
                                  {QStringLiteral("settings_socket_timeout"), 45},
                                  {QStringLiteral("settings_notifications_enabled"), false}};
        ROAD_STEP(writePreferences(changed));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));
        ROAD_STEP(exportSettings());
        const QJsonObject exported =
            readJsonObject(backupFile()).value(QStringLiteral("settings")).toObject();
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
            QVERIFY2(exported.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1 exported as %2, stored as %3")
                                    .arg(it.key(), exported.value(it.key()).toVariant().toString(),
                                         storedValues().value(it.key()).toVariant().toString())));
        const QString kept = m_work.filePath(QStringLiteral("full-backup.json"));
        QFile::remove(kept);
        QVERIFY(QFile::copy(backupFile(), kept));
        stopApp();

        ROAD_STEP(useSeasonedHome());
        QVERIFY(QFile::copy(kept, backupFile()));
        QVERIFY2(storedValues().value(QStringLiteral("settings_max_concurrent_downloads")) != QJsonValue(4),
                 "the profile is not fresh");
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));
        ROAD_STEP(openSearchResult(QStringLiteral("Import")));
        ROAD_STEP(openDialogWith(importRow, "the import row"));
        ROAD_STEP(typeIntoDialogPathBar(backupFile()));
        const auto missing = [&] {
            const QJsonObject now = storedValues();
            QStringList keys;
            for (auto it = exported.constBegin(); it != exported.constEnd(); ++it)
                if (now.value(it.key()) != it.value())
                    keys << it.key();
            return keys;
        };
        QVERIFY2(QTest::qWaitFor([&] { return missing().isEmpty(); }, roadBound(15000)),
                 qPrintable(QStringLiteral("not restored: ") + missing().join(QStringLiteral(", "))));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-imported-fresh"));
        qInfo("%lld settings restored", static_cast<long long>(exported.size()));
    }
};

KORVEL_TEST_CLASS(SettingsFilesRoadTest);

#include "tst_settings_files_road.moc"
