#include "release_packages.h"
#include "road_fixture.h"
#include "support/fake_notification_server.h"
#include "support/test_registry.h"
#include "support/throttled_route.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUrl>
#include <atomic>
#include <csignal>
#include <httplib.h>

using namespace korvel::test;

// The person's roads through the built application: its own start-up and
// wiring, a fresh home, a virtual display driven with synthetic keys and
// clicks, and the results read from the disk and the database file.
class RoadsTest : public RoadFixture {
    Q_OBJECT

    // Where a person finds the controls that no key reaches, in the main
    // window at the size it opens with (1152x720 on this screen): the
    // "Start download" button right of the URL field, the newest row's
    // title and the save folder chip.
    static constexpr QPoint startButton{823, 140};
    static constexpr QPoint firstRow{536, 400};
    static constexpr QPoint folderChip{918, 217};
    // The update banner under the intake card, and its button right of its text.
    static constexpr QRect updateBanner{QPoint(272, 270), QSize(848, 73)};
    static constexpr QPoint updateButton{985, 306};
    // "Try again" in the update dialog of a failed update.
    static constexpr QPoint tryAgainButton{768, 483};
    // "Restart Korvel" in the same dialog once the update is ready.
    static constexpr QPoint restartButton{748, 483};

    // The desktop's notification server on the road's session bus.
    FakeNotificationServer m_notifications;

    std::shared_ptr<Throttle> m_slow;
    size_t m_slowRate = 0;
    size_t m_longBytes = 0;
    double m_clipSeconds = 0;
    double m_longSeconds = 0;

    QString clipUrl(const QString& road) const {
        return m_server.baseUrl() + QStringLiteral("/%1/clip.mp4").arg(road);
    }
    QString slowUrl(const QString& road) const {
        return m_server.baseUrl() + QStringLiteral("/slow/%1/long.mp4").arg(road);
    }

    // --- The person's hands ------------------------------------------------

    // Right-clicks `at` (window coordinates) and waits for the menu to draw
    // below the pointer, over what was empty list.
    void openRowMenu(QPoint at) {
        const QRect below(at + QPoint(20, 110), QSize(200, 40));
        const QImage before = windowPicture().copy(below);
        m_display->click(m_app->at(at.x(), at.y()), 3);
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(below) != before; }, roadBound(10000)),
                 "no menu opened on the row");
    }

    // A seasoned home's session with the throttled `url` running and at
    // least `bytes` of it sent.
    void startThrottled(const QString& url, size_t bytes) {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("downloading")}, roadBound(60000)));
        QTRY_VERIFY_WITH_TIMEOUT(m_slow->bytesSent.load() > bytes, roadBound(60000));
    }

    // The size of the file named `name` below `folder`, or -1 when there is none.
    static qint64 sizeOfFileNamed(const QString& folder, const QString& name) {
        for (const QString& file : RoadHome::filesIn(folder))
            if (QFileInfo(file).fileName() == name)
                return QFileInfo(file).size();
        return -1;
    }
    static bool hasFileNamed(const QString& folder, const QString& name) {
        return sizeOfFileNamed(folder, name) >= 0;
    }
    static QByteArray readText(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        QDBusConnection desktop = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("road-desktop"));
        QVERIFY2(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals),
                 "the notification server could not be put on the bus");
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        const QByteArray clip = makeClip(m_work.filePath(QStringLiteral("clip.mp4")), 3);
        const QByteArray longClip = makeClip(m_work.filePath(QStringLiteral("long.mp4")), 30);
        QVERIFY2(!clip.isEmpty() && !longClip.isEmpty(), "ffmpeg could not make the clips");
        m_clipSeconds = durationOf(m_work.filePath(QStringLiteral("clip.mp4")));
        m_longSeconds = durationOf(m_work.filePath(QStringLiteral("long.mp4")));
        serveClip("/([a-z0-9-]+)/clip.mp4", clip);
        // The long clip trickles in over about fifteen seconds (longer for a
        // slower build), time enough for a person's hands.
        m_slowRate = size_t(longClip.size() / 15 * 1000 / roadBound(1000));
        m_longBytes = size_t(longClip.size());
        m_slow = serveThrottled(m_server, "/slow/([a-z0-9-]+)/long.mp4",
                                std::make_shared<const std::string>(longClip.toStdString()), "video/mp4",
                                m_slowRate);
        m_server.start();
    }

    void init() {
        m_slow->setRate(m_slowRate);
        m_slow->bytesSent = 0;
    }

    void cleanup() { finishRoad(); }

    // A first start on a fresh home: a pasted clip URL and Enter, then
    // another and the "Start download" button, each become one file of the
    // clip's length in the download folder and one completed row.
    void firstStartPasteEnterAndButton() {
        m_home->reset();
        ROAD_STEP(startApp());
        saveShot(QStringLiteral("road1-first-frame"));
        const QString first = clipUrl(QStringLiteral("first-enter"));
        ROAD_STEP(pasteIntoUrlField(first));
        m_display->key(QStringLiteral("Return"));
        // The row is written once yt-dlp has read the clip, which a busy
        // machine can stretch well past half a minute.
        const bool reacted = waitForRows(rowOf(first, {}), roadBound(90000));
        saveShot(QStringLiteral("road1-after-enter"));
        QVERIFY2(reacted, "Enter after the first paste started nothing");
        QVERIFY(waitForStatus(first, {QStringLiteral("completed")}, roadBound(120000)));
        QStringList files = RoadHome::filesIn(m_home->downloads());
        QCOMPARE(files.size(), 1);
        QCOMPARE(completedFile(first, m_clipSeconds), files.first());
        QCOMPARE(rows().size(), 1);
        // Start-up ran its steps by name, in order, and says in its place
        // each step whose service this build lacks.
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral("\\[Boot\\] root_view done in \\d+ ms"))),
                 qPrintable(appLog().right(3000)));
        QStringList absent;
        for (const char* step : {"error_hooks"})
            if (!appLog().contains(QStringLiteral("[Boot] %1: not present in this build").arg(QLatin1String(step))))
                absent << QLatin1String(step);
        QVERIFY2(absent.isEmpty(), qPrintable(QStringLiteral("no line for ") + absent.join(u',')));
        // Korvel confirms no Library Root: the recovery runs and finds nothing.
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral("\\[Boot\\] library_recovery done in \\d+ ms"))),
                 qPrintable(appLog().right(3000)));
        const QString log = appLog();
        // Floating capture starts once the first frame is up.
        QVERIFY(log.indexOf(QStringLiteral("[Boot] root_view done")) <
                log.indexOf(QRegularExpression(QStringLiteral("\\[Boot\\] floating_capture done in \\d+ ms"))));

        // The same with the button. Tab from the field does not reach it (the
        // side bar is next in the focus chain), so the person clicks it.
        const QString second = clipUrl(QStringLiteral("first-button"));
        ROAD_STEP(pasteIntoUrlField(second));
        m_display->click(m_app->at(startButton.x(), startButton.y()));
        QVERIFY(waitForStatus(second, {QStringLiteral("completed")}, roadBound(120000)));
        saveShot(QStringLiteral("road1-two-done"));
        files = RoadHome::filesIn(m_home->downloads());
        QCOMPARE(files.size(), 2);
        QVERIFY(files.contains(completedFile(second, m_clipSeconds)));
        const QList<DownloadRow> all = rows();
        QCOMPARE(all.size(), 2);
        QVERIFY2(std::all_of(all.cbegin(), all.cend(),
                             [](const DownloadRow& row) { return row.status == QLatin1String("completed"); }),
                 qPrintable(describe(all)));
    }

    // Another save folder chosen in the folder dialog: the next download
    // lands there, and the app lives on.
    void chooseSaveFolderThenStart() {
        ROAD_STEP(useSeasonedHome());
        const QString elsewhere = QDir(m_home->root()).filePath(QStringLiteral("Elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openDialogWith(folderChip, "the save folder chip"));
        // The dialog's path bar takes a typed folder after Ctrl+L; Enter goes there.
        saveShot(QStringLiteral("road2-dialog"));
        ROAD_STEP(typeIntoDialogPathBar(elsewhere));
        saveShot(QStringLiteral("road2-inside"));
        m_display->click(m_app->at(dialogAccept.x(), dialogAccept.y()));
        const QString preferences =
            QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json"));
        const bool chosen = QTest::qWaitFor(
            [&] {
                QFile file(preferences);
                return !m_app->running() ||
                       (file.open(QIODevice::ReadOnly) && file.readAll().contains(elsewhere.toUtf8()));
            },
            roadBound(15000));
        saveShot(QStringLiteral("road2-chosen"));
        QVERIFY2(chosen && m_app->running(), qPrintable(m_app->logTail()));

        const QString url = clipUrl(QStringLiteral("elsewhere"));
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        const QString file = completedFile(url, m_clipSeconds);
        QVERIFY2(file.startsWith(elsewhere + QLatin1Char('/')), qPrintable(file));
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
        QVERIFY(m_app->running());
    }

    // A throttled download paused, resumed and cancelled from the
    // keyboard and the row's menu: the database follows each step, and a
    // cancelled download publishes no file.
    void pauseResumeCancelThrottled() {
        const QString url = slowUrl(QStringLiteral("pause"));
        ROAD_STEP(startThrottled(url, 0));

        m_display->key(QStringLiteral("ctrl+shift+p"));
        QVERIFY(waitForStatus(url, {QStringLiteral("paused")}, roadBound(30000)));
        saveShot(QStringLiteral("road3-paused"));

        const size_t paused = m_slow->bytesSent.load();
        m_display->key(QStringLiteral("ctrl+shift+r"));
        QVERIFY(waitForStatus(url, {QStringLiteral("downloading")}, roadBound(30000)));
        QTRY_VERIFY_WITH_TIMEOUT(m_slow->bytesSent.load() > paused, roadBound(30000));
        saveShot(QStringLiteral("road3-resumed"));

        // The newest row is the list's first; its menu opens under the pointer.
        ROAD_STEP(openRowMenu(firstRow));
        saveShot(QStringLiteral("road3-menu"));
        // "Cancel" is the menu's second entry, under its separator.
        m_display->click(m_app->at(firstRow.x() + 30, firstRow.y() + 72));
        QVERIFY(waitForStatus(url, {QStringLiteral("cancelled")}, roadBound(30000)));
        saveShot(QStringLiteral("road3-cancelled"));
        QVERIFY(m_app->running());
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
    }

    // kill -9 in the middle of a throttled download: the next start
    // finishes it by itself into exactly one published file, and the
    // database stays sound.
    void killedMidDownloadFinishesAfterRestart() {
        const QString url = slowUrl(QStringLiteral("killed"));
        ROAD_STEP(startThrottled(url, 60000));
        saveShot(QStringLiteral("road4-before-kill"));
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));

        // The rest of the clip comes at once; nobody touches anything.
        m_slow->setRate(0);
        ROAD_STEP(startApp());
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(180000)));
        saveShot(QStringLiteral("road4-finished"));
        const QStringList files = RoadHome::filesIn(m_home->downloads());
        QCOMPARE(files.size(), 1);
        QCOMPARE(completedFile(url, m_longSeconds), files.first());
        QCOMPARE(rows().size(), 1);
        ROAD_STEP(stopApp());
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
    }

    // Quitting from the window while a download runs asks first; once
    // confirmed the process ends within 3 s, and the next start can resume
    // the row to its file.
    void quitWithRunningDownloadAsksAndResumesLater() {
        const QString url = slowUrl(QStringLiteral("quit"));
        ROAD_STEP(startThrottled(url, 0));

        m_display->key(QStringLiteral("ctrl+q"));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(20000)),
                 "quitting asked nothing");
        saveShot(QStringLiteral("road5-asked"));
        QVERIFY(m_app->running());
        // Cancel holds the focus; Tab moves it to "Quit anyway".
        m_display->key(QStringLiteral("Tab"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(m_app->waitForExit(roadBound(3000)), "the app did not end within 3 s of the confirmation");
        QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
        const DownloadRow left = findRow(url);
        QVERIFY2(left.status != QLatin1String("completed") && left.status != QLatin1String("failed") &&
                     left.status != QLatin1String("cancelled"),
                 qPrintable(describe(rows())));

        m_slow->setRate(0);
        ROAD_STEP(startApp());
        QVERIFY(waitForStatus(url,
                              {QStringLiteral("paused"), QStringLiteral("queued"),
                               QStringLiteral("downloading"), QStringLiteral("completed")},
                              roadBound(30000)));
        saveShot(QStringLiteral("road5-restarted"));
        if (findRow(url).status == QLatin1String("paused"))
            m_display->key(QStringLiteral("ctrl+shift+r"));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(180000)));
        const QStringList files = RoadHome::filesIn(m_home->downloads());
        QCOMPARE(files.size(), 1);
        QCOMPARE(completedFile(url, m_longSeconds), files.first());
    }

    // A download that finishes while the window is hidden away from the
    // display: the desktop's notification server gets a toast naming it.
    void downloadFinishedWhileHiddenRaisesANotification() {
        const QString url = slowUrl(QStringLiteral("hidden"));
        ROAD_STEP(startThrottled(url, 0));
        m_notifications.calls.clear();
        ROAD_STEP(hideWindowDuringTransfer(*m_slow, m_longBytes));
        m_slow->setRate(0);
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        const QString file = findRow(url).filename;
        QVERIFY(!file.isEmpty());
        const auto toastNames = [&] {
            return std::any_of(m_notifications.calls.cbegin(), m_notifications.calls.cend(),
                               [&](const FakeNotificationServer::Call& call) {
                                   return call.summary.contains(file) || call.body.contains(file);
                               });
        };
        QVERIFY2(QTest::qWaitFor(toastNames, roadBound(30000)),
                 qPrintable(QStringLiteral("no toast named %1; %2 arrived").arg(file).arg(m_notifications.calls.size())));
        QVERIFY(m_app->running());
    }

    // A korvel:// link opened while Korvel runs: the second launch hands it
    // over and ends, and the running window puts the address in its URL
    // field and asks before fetching anything; declined, nothing is fetched.
    void linkFromSecondLaunchReachesTheUrlField() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString url = clipUrl(QStringLiteral("linked"));
        const QString link = qEnvironmentVariable("KORVEL_ROAD_SCHEME", QStringLiteral("korvel")) +
                             QStringLiteral("://download?url=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(url));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link}), 0);
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(30000)),
                 "the link asked nothing");
        saveShot(QStringLiteral("road6-asked"));
        QCOMPARE(findRow(url).id, 0);

        // The question holds the keyboard: Enter or Escape answer it and
        // start nothing. Declined, the address stays in the field, and the
        // person copies it out.
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)),
                 "Escape left the question open");
        QCOMPARE(findRow(url).id, 0);
        ROAD_STEP(copyToClipboard(QStringLiteral("nothing yet")));
        m_display->key(QStringLiteral("ctrl+n"));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->key(QStringLiteral("ctrl+c"));
        QTRY_COMPARE_WITH_TIMEOUT(readClipboard(), url, roadBound(10000));
        saveShot(QStringLiteral("road6-field"));
        QCOMPARE(findRow(url).id, 0);
        QVERIFY(m_app->running());
    }

    // A release unpacked from its tarball: it downloads like the built app,
    // finds a newer release on its release server, refuses the package while
    // its bytes do not match the manifest's digest and keeps running, then
    // fetches the true one, hands over and comes back as the new version
    // with the person's downloads and data in place.
    void releaseTarballUpdatesItself() {
        const QString releases = m_work.filePath(QStringLiteral("releases"));
        const QString oldTarball = makeReleaseTarball(QStringLiteral("1.0.0"), releases);
        const QString newTarball = makeReleaseTarball(QStringLiteral("1.0.1"), releases);
        QVERIFY2(!oldTarball.isEmpty() && !newTarball.isEmpty(), "cpack made no release tarballs");
        QFile packageFile(newTarball);
        QVERIFY(packageFile.open(QIODevice::ReadOnly));
        const auto package = std::make_shared<const std::string>(packageFile.readAll().toStdString());
        std::string flipped = *package;
        flipped[flipped.size() / 2] ^= 0x55;
        const auto tampered = std::make_shared<const std::string>(std::move(flipped));

        ROAD_STEP(useSeasonedHome());
        const QString installed = unpackRelease(oldTarball, QDir(m_home->root()).filePath(QStringLiteral("Apps")));
        QVERIFY2(!installed.isEmpty(), qPrintable(oldTarball));
        const QString program = installed + QStringLiteral("/libexec/korvel/korvel");

        const TestCertificate certificate = TestCertificate::create(m_work.path());
        LocalHttpServer releaseServer(certificate);
        std::atomic<bool> tamper{true};
        std::atomic<int> packageRequests{0};
        std::atomic<int> manifestRequests{0};
        const std::string packagePath = "/releases/korvel-1.0.1-linux-x86_64.tar.gz";
        QByteArray manifest;
        releaseServer.server().Get("/releases/korvel/stable/version.json",
                                   [&](const httplib::Request&, httplib::Response& response) {
                                       ++manifestRequests;
                                       response.set_content(manifest.toStdString(), "application/json");
                                   });
        releaseServer.server().Get(packagePath, [&](const httplib::Request& request, httplib::Response& response) {
            ++packageRequests;
            const std::shared_ptr<const std::string> body = tamper ? tampered : package;
            clampRangesToBody(request, body->size());
            response.set_content(*body, "application/gzip");
        });
        releaseServer.start();
        manifest = releaseManifest(QStringLiteral("1.0.1"),
                                   releaseServer.baseUrl() + QString::fromStdString(packagePath),
                                   QByteArray::fromStdString(*package));

        m_app = std::make_unique<KorvelProcess>(*m_home, *m_display, m_bus->address(), m_catalog, roadLog());
        m_app->setProgram(program);
        m_app->setEnvironment(QStringLiteral("KORVEL_RELEASE_SERVER"), releaseServer.baseUrl());
        m_app->setEnvironment(QStringLiteral("KORVEL_RELEASE_CA"), certificate.certificatePath);
        QVERIFY2(m_app->start(), qPrintable(m_app->logTail()));
        QVERIFY(QTest::qWaitFor([&] { return !m_app->running() || screenSettled(); }, roadBound(60000)));

        // The installed program finds its engine and its views: a clip downloads.
        const QString url = clipUrl(QStringLiteral("installed"));
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        const QString clip = completedFile(url, m_clipSeconds);
        QVERIFY(!clip.isEmpty());

        // The offer shows in the banner; its button fetches the package, whose
        // bytes do not match: refused, nothing kept, the old version runs on.
        QTRY_VERIFY_WITH_TIMEOUT(manifestRequests.load() >= 1, roadBound(60000));
        const QRect banner = updateBanner;
        // The banner's button stands where the list's tabs leave empty space.
        const QRect buttonFace(updateButton - QPoint(20, 10), QSize(40, 14));
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled() && !isPlain(windowPicture().copy(buttonFace)); },
                                 roadBound(30000)),
                 "no update banner came");
        saveShot(QStringLiteral("road7-offer"));
        const QImage offered = windowPicture().copy(banner);
        m_display->click(m_app->at(updateButton.x(), updateButton.y()));
        QTRY_VERIFY_WITH_TIMEOUT(packageRequests.load() >= 1, roadBound(30000));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(banner) != offered && screenSettled(); },
                                 roadBound(60000)),
                 "the banner did not change after the tampered package");
        saveShot(QStringLiteral("road7-refused"));
        const QString updates = QDir(m_home->root()).filePath(QStringLiteral(".cache"));
        QVERIFY(m_app->running());
        QVERIFY(!hasFileNamed(updates, QStringLiteral("korvel_update_1.0.1.tar.gz")));
        QVERIFY(readText(installed + QStringLiteral("/libexec/korvel/version.json")).contains("1.0.0"));

        // The true package: "Show details", then "Try again" in the dialog:
        // fetched, verified and ready.
        tamper = false;
        QImage before = windowPicture();
        m_display->click(m_app->at(updateButton.x(), updateButton.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(10000)),
                 "no update dialog opened");
        saveShot(QStringLiteral("road7-details"));
        before = windowPicture();
        m_display->click(m_app->at(tryAgainButton.x(), tryAgainButton.y()));
        QVERIFY2(QTest::qWaitFor([&] { return sizeOfFileNamed(updates, QStringLiteral("korvel_update_1.0.1.tar.gz")) ==
                                                  qint64(package->size()) &&
                                              windowPicture() != before && screenSettled(); },
                                 roadBound(60000)),
                 "the true package never came");
        saveShot(QStringLiteral("road7-ready"));
        // The desktop is told the update is ready. With the dialog closed,
        // a click on that notification brings the dialog back up.
        uint readyToast = 0;
        const auto findReadyToast = [&] {
            // The server numbers each new notification in turn.
            uint id = m_notifications.nextId -
                      uint(std::count_if(m_notifications.calls.cbegin(), m_notifications.calls.cend(),
                                         [](const FakeNotificationServer::Call& call) { return call.replacesId == 0; }));
            for (const FakeNotificationServer::Call& call : m_notifications.calls) {
                if (call.summary == QLatin1String("Update ready to install") &&
                    call.actions.contains(QStringLiteral("default")))
                    readyToast = call.replacesId != 0 ? call.replacesId : id;
                if (call.replacesId == 0)
                    ++id;
            }
            return readyToast != 0;
        };
        QVERIFY2(QTest::qWaitFor(findReadyToast, roadBound(30000)),
                 qPrintable(QStringLiteral("no update-ready notification; %1 arrived").arg(m_notifications.calls.size())));
        const QImage withDialog = windowPicture();
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != withDialog && screenSettled() && !modalShowing(); },
                                 roadBound(10000)),
                 "Escape did not close the update dialog");
        saveShot(QStringLiteral("road7-dialog-closed"));
        const QImage closed = windowPicture();
        Q_EMIT m_notifications.ActionInvoked(readyToast, QStringLiteral("default"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != closed && screenSettled() && modalShowing(); },
                                 roadBound(10000)),
                 "a click on the update-ready notification opened no dialog");
        saveShot(QStringLiteral("road7-dialog-from-notification"));
        // The dialog stays up with "Restart Korvel".
        const qint64 oldPid = m_app->pid();
        m_display->click(m_app->at(restartButton.x(), restartButton.y()));
        QVERIFY2(m_app->waitForExit(roadBound(30000)), "the old version did not end for the install");
        qint64 newPid = 0;
        QVERIFY2(QTest::qWaitFor([&] { return (newPid = processRunning(program)) != 0 && newPid != oldPid &&
                                              m_display->mainWindowOf(newPid) != 0; },
                                 roadBound(60000)),
                 "the new version did not start");
        auto stopNew = qScopeGuard([newPid] { ::kill(pid_t(newPid), SIGTERM); });
        const QRect newFrame = m_display->geometry(m_display->mainWindowOf(newPid));
        QVERIFY(QTest::qWaitFor(
            [&] { return pictureSettled([&] { return m_display->grab().copy(newFrame); }); }, roadBound(60000)));
        saveShot(QStringLiteral("road7-new-version"));

        QVERIFY(readText(installed + QStringLiteral("/libexec/korvel/version.json")).contains("1.0.1"));
        QVERIFY2(QTest::qWaitFor([&] {
                     return readText(QDir(m_home->supportFolder()).filePath(QStringLiteral("session.json")))
                         .contains("1.0.1");
                 }, roadBound(30000)),
                 "the new version's session never started");
        QCOMPARE(findRow(url).status, QStringLiteral("completed"));
        QVERIFY(QFileInfo::exists(clip));
        QVERIFY(!hasFileNamed(updates, QStringLiteral("korvel_update_1.0.1.tar.gz")));
        QCOMPARE(QDir(QDir(m_home->root()).filePath(QStringLiteral("Apps")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(installed).fileName()});
        ::kill(pid_t(newPid), SIGTERM);
        const bool ended = QTest::qWaitFor([&] { return processRunning(program) == 0; }, roadBound(30000));
        // Once it has ended its number is free for any process or thread
        // (a signal to a thread's number reaches that thread's whole
        // process): the guard must not send it again.
        if (ended)
            stopNew.dismiss();
        QVERIFY2(ended, "the new version did not end on SIGTERM");
    }
};

KORVEL_TEST_CLASS(RoadsTest);
#include "tst_roads.moc"
