#include "road_fixture.h"
#include "support/fake_notification_server.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <httplib.h>
#include <mutex>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

using namespace korvel::test;

// A person opens the settings with Ctrl+comma and changes a setting on a
// page: the preference file holds the new value at once, and a kill -9
// right after loses nothing.
class SettingsRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the
    // sidebar's Downloads entry and the stepper's minus button.
    // The sidebar's General entry and the switches of its page while a
    // notification server answers (without one, a note shows below the first).
    static constexpr QPoint generalEntry{360, 164};
    static constexpr QPoint notificationsSwitch{1090, 131};
    static constexpr QPoint launchAtLoginSwitch{1090, 191};
    static constexpr QPoint closeToTraySwitch{1090, 255};
    // The Player entry, and the hardware decoding switch of its page.
    static constexpr QPoint playerEntry{360, 320};
    static constexpr QPoint hardwareDecodeSwitch{1090, 131};
    // The newest row's title in the download list: a click plays it in the floating video.
    static constexpr QPoint newestRow{536, 400};
    // The window's own close button.
    static constexpr QPoint closeButton{1129, 20};
    static constexpr QPoint downloadsEntry{360, 216};
    static constexpr QPoint stepperMinus{1023, 171};
    // The switches of the Downloads page, and the bandwidth slider's thumb
    // while no limit is set.
    static constexpr QPoint autoStartSwitch{1090, 235};
    static constexpr QPoint clipboardSwitch{1090, 297};
    static constexpr QPoint qualityFallbackSwitch{1090, 360};
    static constexpr QPoint forceRemuxSwitch{1090, 423};
    static constexpr QPoint bandwidthThumb{539, 507};
    // The sidebar's Advanced entry, and the geo bypass row of its page
    // while quiet hours are off.
    static constexpr QPoint advancedEntry{360, 423};
    static constexpr QPoint geoBypassRow{700, 546};
    // Its proxy row, and the connection timeout slider's thumb at 30 s.
    static constexpr QPoint proxyRow{700, 375};
    static constexpr QPoint timeoutThumb{639, 712};
    // Scrolled to its end: the cookie browser drop-down, and its second
    // choice in the menu it opens below.
    static constexpr QPoint cookieDropdown{1020, 203};
    static constexpr QPoint secondMenuChoice{1000, 291};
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
    // Shown through a search for "chunk": the chunk size slider's thumb at
    // 10 MB, and the link cache card's clear button.
    static constexpr QPoint chunkThumb{641, 183};
    // The quiet-hours row of the Advanced page, and with it on, the time
    // buttons of its start and end rows.
    static constexpr QPoint quietHoursRow{700, 257};
    static constexpr QPoint quietStartRow{1070, 316};
    static constexpr QPoint quietEndRow{1070, 373};
    static constexpr QPoint clearCacheButton{816, 643};
    // Its terms, privacy and contact rows.
    static constexpr std::array<QPoint, 3> aboutLinks{QPoint{700, 336}, QPoint{700, 381}, QPoint{700, 426}};

    double m_clipSeconds = 0;
    // The desktop's notification server on the road's session bus.
    FakeNotificationServer m_notifications;
    // A Matroska clip of about 1 MB, long enough to measure a rate limit on.
    QByteArray m_largeClip;
    double m_largeClipSeconds = 0;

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

    // Waits until the stored text of `key` is `wanted`; fails with what it is.
    void waitForStored(const QString& key, const QString& wanted) {
        QVERIFY2(QTest::qWaitFor([&] { return storedValue(key) == wanted; }, roadBound(15000)),
                 qPrintable(QStringLiteral("%1 stored: %2, not %3").arg(key, storedValue(key), wanted)));
    }

    // Kills the app at once, as a crash or a power cut ends it, and starts it again.
    void killThenRestart(const QProcessEnvironment& environment = {}) {
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
    }

    // The hwdec values the running app handed to mpv, as the recorder it was
    // started with wrote them down in `log`: "option <value>" for a player
    // being set up, "property <value>" for one told later.
    QStringList hwdecRequests(const QString& log) const {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString mine = QString::number(m_app->pid()) + QLatin1Char(' ');
        QStringList requests;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(mine))
                requests << line.mid(mine.size());
        return requests;
    }

    // Plays the newest row in the floating video: the player set up for it
    // asks mpv for hwdec `wanted`, as does every other one of this run.
    void playNewestRowDecodedWith(const QString& log, const QString& wanted) {
        const auto options = [&] { return hwdecRequests(log).filter(QRegularExpression(QStringLiteral("^option "))); };
        const qsizetype before = options().size();
        const QImage beforePlaying = windowPicture();
        m_display->click(m_app->at(newestRow.x(), newestRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { return options().size() > before; }, roadBound(20000)),
                 qPrintable(QStringLiteral("no player was set up: ") + hwdecRequests(log).join(QStringLiteral(", "))));
        for (const QString& option : options())
            QVERIFY2(option == QStringLiteral("option ") + wanted,
                     qPrintable(hwdecRequests(log).join(QStringLiteral(", "))));
        // The floating video comes up over the window's corner (the clip
        // lasts 3 s); then its close, at the right of its top bar: the window
        // holds still again.
        const QSize window = beforePlaying.size();
        const QPoint close(window.width() - 38, window.height() - 227);
        const QRect closeArea(close - QPoint(16, 16), QSize(32, 32));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(closeArea) != beforePlaying.copy(closeArea); },
                                 roadBound(10000)),
                 "the floating video never came up");
        saveShot(QStringLiteral("settings-hwdec-%1-playing").arg(wanted));
        m_display->click(m_app->at(close.x(), close.y()));
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)), "the floating video played on");
    }

    // A fresh start, Ctrl+comma, then the sidebar entry at `entry`.
    void openSettingsPage(QPoint entry, const QProcessEnvironment& environment = {}) {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSettingsPageOfRunningApp(entry));
    }

    // Ctrl+comma in the running app, then the sidebar entry at `entry`.
    void openSettingsPageOfRunningApp(QPoint entry) {
        const QImage before = windowPicture();
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 "Ctrl+comma opened nothing");
        saveShot(QStringLiteral("settings-opened"));
        // The screen opens on the section shown last, which can be the one asked for.
        const QImage opened = windowPicture();
        m_display->click(m_app->at(entry.x(), entry.y()));
        static_cast<void>(QTest::qWaitFor([&] { return windowPicture() != opened; }, roadBound(2000)));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
    }

    // A Firefox profile in the person's home, its cookie store empty.
    void makeFirefoxProfile() {
        const QString profile = QDir(m_home->root()).filePath(QStringLiteral(".mozilla/firefox/road.default-release"));
        QVERIFY(QDir().mkpath(profile));
        sqlite3* database = nullptr;
        const QByteArray file = QDir(profile).filePath(QStringLiteral("cookies.sqlite")).toUtf8();
        QCOMPARE(sqlite3_open(file.constData(), &database), SQLITE_OK);
        const int made = sqlite3_exec(database,
                                      "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT NOT NULL "
                                      "DEFAULT '', name TEXT, value TEXT, host TEXT, path TEXT, expiry INTEGER, "
                                      "lastAccessed INTEGER, creationTime INTEGER, isSecure INTEGER, isHttpOnly INTEGER, "
                                      "inBrowserElement INTEGER DEFAULT 0, sameSite INTEGER DEFAULT 0, "
                                      "rawSameSite INTEGER DEFAULT 0, schemeMap INTEGER DEFAULT 0)",
                                      nullptr, nullptr, nullptr);
        sqlite3_close(database);
        QCOMPARE(made, SQLITE_OK);
    }

    // The arguments, joined by blanks, of each process whose arguments hold `text`.
    static QStringList argumentsOfProcessesNaming(const QString& text) {
        QStringList found;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString arguments = QString::fromUtf8(file.readAll()).replace(QChar(0), QLatin1Char(' ')).trimmed();
            if (arguments.contains(text))
                found << arguments;
        }
        return found;
    }

    // The container ffprobe reads in `path` ("mov,mp4,..." or "matroska,webm").
    static QString containerOf(const QString& path) {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=format_name", "-of",
                                                  "default=noprint_wrappers=1:nokey=1", path});
        return ffprobe.waitForFinished(60000) ? QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed()
                                              : QString();
    }

    // Clicks `at` and waits for the window to show something else and settle.
    void clickForChange(QPoint at, const char* failure) {
        const QImage before = windowPicture();
        m_display->click(m_app->at(at.x(), at.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 failure);
    }

    // Opens the quiet-hours time button at `row`, types `minutes` after
    // midnight into its hour and minute fields and saves with Enter.
    void setQuietTime(QPoint row, int minutes, const QString& key) {
        m_display->click(m_app->at(row.x(), row.y()));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing() && screenSettled(); }, roadBound(15000)),
                 "the time button opened no dialog");
        saveShot(QStringLiteral("settings-quiet-hours-time-dialog"));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QString::number(minutes / 60));
        m_display->key(QStringLiteral("Tab"));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QString::number(minutes % 60));
        m_display->key(QStringLiteral("Return"));
        ROAD_STEP(waitForStored(key, QString::number(minutes)));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(10000)));
    }

    // Starts `url` and waits for its end: the arguments of each of its yt-dlp runs.
    QStringList toolRunsOfDownload(const QString& url) {
        QStringList runs;
        startFromUrlField(url);
        if (QTest::currentTestFailed())
            return runs;
        const bool done = QTest::qWaitFor(
            [&] {
                for (const QString& arguments : argumentsOfProcessesNaming(url))
                    if (arguments.contains(QStringLiteral("/yt-dlp ")) && !runs.contains(arguments))
                        runs << arguments;
                const DownloadRow row = findRow(url);
                return row.status == u"completed" || row.status == u"failed";
            },
            roadBound(120000));
        if (!done || findRow(url).status != u"completed")
            QTest::qFail(qPrintable(describe(rows())), __FILE__, __LINE__);
        return runs;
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

    // Picks `folder` in the Files page's download folder dialog.
    void chooseDownloadFolder(const QString& folder) {
        ROAD_STEP(openDialogWith(downloadFolderRow, "the download folder row"));
        ROAD_STEP(typeIntoDialogPathBar(folder));
        m_display->click(m_app->at(dialogAccept.x(), dialogAccept.y()));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(15000)));
    }

    // Where the save dialog proposes to write the settings backup.
    QString backupFile() const {
        return QDir(m_home->root()).filePath(QStringLiteral("korvel_settings_backup.json"));
    }
    // Finds the export through the settings search and saves the backup
    // where the dialog proposes.
    void exportSettings() {
        ROAD_STEP(openSearchResult(QStringLiteral("Export")));
        saveShot(QStringLiteral("settings-export-found"));
        ROAD_STEP(openDialogWith(exportRow, "the export row"));
        saveShot(QStringLiteral("settings-export-dialog"));
        m_display->click(m_app->at(dialogAccept.x(), dialogAccept.y()));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(backupFile()); }, roadBound(15000)),
                 "no backup was written");
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-exported"));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        QDBusConnection desktop = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("road-desktop"));
        QVERIFY2(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals),
                 "the notification server could not be put on the bus");
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ROAD_STEP(m_clipSeconds = serveMadeClip("/([a-z0-9-]+)/clip.mp4", 3));
        ROAD_STEP(serveLargeClip());
        m_server.start();
    }
    void cleanup() { finishRoad(); }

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

    // The person sets the Downloads page's controls: each is in the
    // preference file at once (the quality fallback too, written there
    // directly) and outlives a kill -9, and each shows in
    // what the downloads do. Clipboard detection off keeps a copied link
    // out of the focused field; automatic start off leaves a pasted link
    // queued; with one download at a time, a limit of 100 KB/s and remuxing on, three links run one after
    // the other at about that rate and each file is an mp4.
    void theDownloadsPageControlsTakeEffect() {
        ROAD_STEP(openSettingsPage(downloadsEntry));
        saveShot(QStringLiteral("settings-downloads"));

        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedConcurrency() == 2; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedConcurrency() == 1; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
        m_display->click(m_app->at(forceRemuxSwitch.x(), forceRemuxSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_force_remux"), QStringLiteral("true")));
        // The slider's thumb takes the focus, and one step right is 100 KB/s.
        m_display->click(m_app->at(bandwidthThumb.x(), bandwidthThumb.y()));
        m_display->key(QStringLiteral("Right"));
        ROAD_STEP(waitForStored(QStringLiteral("settings_global_bandwidth_limit"), QStringLiteral("100")));
        m_display->click(m_app->at(autoStartSwitch.x(), autoStartSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_auto_start_downloads"), QStringLiteral("false")));
        m_display->click(m_app->at(clipboardSwitch.x(), clipboardSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_auto_clipboard_detection"), QStringLiteral("false")));
        // Written straight to the preference file, with no saved notice.
        QCOMPARE(storedValue(QStringLiteral("quality_fallback_enabled")), QString());
        m_display->click(m_app->at(qualityFallbackSwitch.x(), qualityFallbackSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("quality_fallback_enabled"), QStringLiteral("false")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-downloads-changed"));

        ROAD_STEP(killThenRestart());
        QCOMPARE(storedConcurrency(), 1);
        QCOMPARE(storedValue(QStringLiteral("settings_force_remux")), QStringLiteral("true"));
        QCOMPARE(storedValue(QStringLiteral("settings_global_bandwidth_limit")), QStringLiteral("100"));
        QCOMPARE(storedValue(QStringLiteral("settings_auto_start_downloads")), QStringLiteral("false"));
        QCOMPARE(storedValue(QStringLiteral("settings_auto_clipboard_detection")), QStringLiteral("false"));
        QCOMPARE(storedValue(QStringLiteral("quality_fallback_enabled")), QStringLiteral("false"));

        // A link on the clipboard stays out of the field the person clicks:
        // the button beside the field shows what an empty focused field
        // offers, as it did with plain words on the clipboard.
        const QRect fieldButton(QPoint(716, 112), QSize(214, 56));
        const QPoint field = urlField.center();
        ROAD_STEP(copyToClipboard(QStringLiteral("plain words")));
        m_display->click(m_app->at(field.x(), field.y()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        const QImage emptyField = windowPicture().copy(fieldButton);
        // Tab takes the focus out of the field, so the click brings it back.
        m_display->key(QStringLiteral("Tab"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/copied/clip.mp4")));
        m_display->click(m_app->at(field.x(), field.y()));
        // The clipboard is read as the field takes the focus, and its link
        // would show within moments: a settled field that shows anything
        // else fails at once.
        QVERIFY(!QTest::qWaitFor(
            [&] { return screenSettled() && windowPicture().copy(fieldButton) != emptyField; }, roadBound(3000)));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        QVERIFY2(windowPicture().copy(fieldButton) == emptyField, "the clipboard's link came into the field");
        saveShot(QStringLiteral("settings-clipboard-off-focused"));

        const QString held = m_server.baseUrl() + QStringLiteral("/held/clip.mp4");
        ROAD_STEP(startFromUrlField(held));
        QVERIFY(waitForStatus(held, {QStringLiteral("queued")}, roadBound(20000)));
        // Given the time a start takes, it is still waiting for the person.
        QVERIFY(!QTest::qWaitFor([&] { return findRow(held).status != QStringLiteral("queued"); }, roadBound(3000)));
        QCOMPARE(findRow(held).status, QStringLiteral("queued"));
        saveShot(QStringLiteral("settings-auto-start-off-queued"));

        ROAD_STEP(openSettingsPageOfRunningApp(downloadsEntry));
        m_display->click(m_app->at(autoStartSwitch.x(), autoStartSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_auto_start_downloads"), QStringLiteral("true")));

        QStringList urls;
        for (const char* name : {"first", "second", "third"})
            urls << m_server.baseUrl() + QStringLiteral("/%1/clip.mkv").arg(QLatin1String(name));
        // Watched from the first paste until all three are done: how many
        // ran at once, and when each was first seen running and first seen done.
        const QStringList waiting{QStringLiteral("pending"), QStringLiteral("queued"), QStringLiteral("paused"),
                                  QStringLiteral("waitingForNetwork")};
        const QStringList ended{QStringLiteral("completed"), QStringLiteral("failed"), QStringLiteral("cancelled")};
        int mostAtOnce = 0;
        // The bytes a row had when first seen running, and the time since then.
        QHash<QString, QElapsedTimer> runningSince;
        QHash<QString, qint64> bytesWhenSeen;
        QHash<QString, qint64> runMs;
        const auto watch = [&](const QList<DownloadRow>& now) {
            int running = 0;
            for (const DownloadRow& row : now) {
                if (ended.contains(row.status)) {
                    if (row.status == u"completed" && runningSince.contains(row.url) && !runMs.contains(row.url))
                        runMs.insert(row.url, runningSince[row.url].elapsed());
                } else if (!waiting.contains(row.status)) {
                    ++running;
                    if (!runningSince.contains(row.url)) {
                        runningSince[row.url].start();
                        bytesWhenSeen.insert(row.url, row.downloadedBytes);
                    }
                }
            }
            mostAtOnce = std::max(mostAtOnce, running);
        };
        // Each link is looked at under the limit too before its row is kept.
        for (const QString& url : urls) {
            ROAD_STEP(pasteIntoUrlField(url));
            m_display->key(QStringLiteral("Return"));
            QVERIFY2(waitForRows([&](const QList<DownloadRow>& now) { watch(now); return rowOf(url, {})(now); },
                                 roadBound(120000)),
                     qPrintable(describe(rows())));
        }
        const bool allDone = waitForRows(
            [&](const QList<DownloadRow>& now) {
                watch(now);
                return std::all_of(urls.cbegin(), urls.cend(), [&](const QString& url) {
                    return std::any_of(now.cbegin(), now.cend(), [&](const DownloadRow& row) {
                        return row.url == url && (row.status == u"completed" || row.status == u"failed");
                    });
                });
            },
            roadBound(180000));
        QVERIFY2(allDone, qPrintable(describe(rows())));
        QCOMPARE(mostAtOnce, 1);
        for (const QString& url : urls) {
            const QString file = completedFile(url, m_largeClipSeconds);
            QVERIFY2(file.endsWith(QStringLiteral(".mp4")), qPrintable(describe(rows())));
            QVERIFY2(containerOf(file).contains(QStringLiteral("mp4")), qPrintable(containerOf(file)));
            // From the first look at it running to the remux's end: the
            // tool's start and the remux count too, so on a busy machine
            // it can be well under the limit. The cap is what matters:
            // unlimited, the file comes in a blink.
            QVERIFY2(runMs.contains(url), qPrintable(url + QStringLiteral(" was never seen running")));
            const double kibPerSecond =
                (m_largeClip.size() - bytesWhenSeen[url]) / 1024.0 / (runMs[url] / 1000.0);
            qInfo("%s: %.1f KiB/s", qPrintable(url), kibPerSecond);
            QVERIFY2(kibPerSecond > 20 && kibPerSecond < 160, qPrintable(QString::number(kibPerSecond)));
        }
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
        QVERIFY2(std::any_of(toolRuns.cbegin(), toolRuns.cend(),
                             [](const QString& arguments) { return arguments.contains(QStringLiteral("/yt-dlp ")); }),
                 qPrintable(QStringLiteral("no run of yt-dlp was seen: ") + toolRuns.join(QLatin1Char('\n'))));
        for (const QString& arguments : toolRuns) {
            QVERIFY2(!arguments.contains(QString::fromLatin1(password)), qPrintable(arguments));
            if (!arguments.contains(QStringLiteral("/yt-dlp ")))
                continue;
            QVERIFY2(arguments.contains(QStringLiteral("--socket-timeout 40")), qPrintable(arguments));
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

    // The person finds the chunk size through the search and raises it one
    // step: the next download's yt-dlp run gets that size. On the same
    // screen the link cache card counts a cache file of 1,536 B, 1,048,575 B
    // and 1 GiB (shown as 1.5 KB, 1024.0 KB and 1.0 GB in the pictures), and
    // its clear takes only the cache files away.
    void theChunkSizeReachesTheToolAndTheCacheClears() {
        ROAD_STEP(useSeasonedHome());
        const QDir cache(QDir(m_home->supportFolder()).filePath(QStringLiteral("extraction_metadata")));
        QVERIFY(QDir().mkpath(cache.path()));
        const QByteArray head = "{\"id\": \"cached\", \"pad\": \"";
        const QByteArray tail = "\"}";
        ROAD_STEP(writeBytes(cache.filePath(QStringLiteral("cached.info.json")),
                             head + QByteArray(1536 - head.size() - tail.size(), 'x') + tail));
        ROAD_STEP(writeBytes(cache.filePath(QStringLiteral("notes.txt")), "not the cache's"));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));
        ROAD_STEP(openSearchResult(QStringLiteral("chunk")));
        saveShot(QStringLiteral("settings-chunk-and-cache"));
        // The card counts again each time the section opens: 1024.0 KB, then
        // 1.0 GB (a sparse file) in the pictures.
        for (const qint64 size : {qint64(1048575), qint64(1) << 30}) {
            QFile grown(cache.filePath(QStringLiteral("cached.info.json")));
            QVERIFY(grown.resize(size));
            ROAD_STEP(clickForChange(generalEntry, "the General entry showed no other page"));
            ROAD_STEP(openSearchResult(QStringLiteral("chunk")));
            saveShot(QStringLiteral("settings-cache-%1").arg(size));
        }

        m_display->click(m_app->at(chunkThumb.x(), chunkThumb.y()));
        m_display->key(QStringLiteral("Right"));
        // The click on the thumb may store the 10 MB it shows; the key goes one step up.
        const auto chunk = [&] { return storedValue(QStringLiteral("settings_http_chunk_size_mb")).toInt(); };
        QVERIFY2(QTest::qWaitFor([&] { return chunk() > 10; }, roadBound(15000)),
                 qPrintable(QStringLiteral("chunk size stored: ") + QString::number(chunk())));

        m_display->click(m_app->at(clearCacheButton.x(), clearCacheButton.y()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        if (modalShowing()) {
            saveShot(QStringLiteral("settings-cache-clear-asked"));
            m_display->key(QStringLiteral("Return"));
        }
        QVERIFY2(QTest::qWaitFor([&] { return !cache.exists(QStringLiteral("cached.info.json")); }, roadBound(15000)),
                 qPrintable(cache.entryList(QDir::Files).join(QLatin1Char(' '))));
        QVERIFY(cache.exists(QStringLiteral("notes.txt")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-cache-cleared"));

        QStringList toolRuns;
        ROAD_STEP(toolRuns = toolRunsOfDownload(m_server.baseUrl() + QStringLiteral("/chunked/clip.mkv")));
        const QString wanted = QStringLiteral("--http-chunk-size %1M").arg(chunk());
        QVERIFY2(std::any_of(toolRuns.cbegin(), toolRuns.cend(),
                             [&](const QString& arguments) { return arguments.contains(wanted); }),
                 qPrintable(wanted + QStringLiteral(" in none of: ") + toolRuns.join(QLatin1Char('\n'))));
    }

    // The person turns quiet hours on and sets a window around the present
    // time: the next download's yt-dlp run is capped at the quiet limit
    // (1024 KB/s). With the end set equal to the start, the window is
    // empty and the next run has no cap.
    void quietHoursCapOnlyInsideTheirWindow() {
        ROAD_STEP(openSettingsPage(advancedEntry));
        m_display->click(m_app->at(quietHoursRow.x(), quietHoursRow.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_quiet_hours_enabled"), QStringLiteral("true")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        const QTime now = QTime::currentTime();
        const int minute = now.hour() * 60 + now.minute();
        const int from = (minute + 24 * 60 - 60) % (24 * 60);
        ROAD_STEP(setQuietTime(quietStartRow, from, QStringLiteral("settings_quiet_hours_start_minutes")));
        ROAD_STEP(setQuietTime(quietEndRow, (minute + 60) % (24 * 60), QStringLiteral("settings_quiet_hours_end_minutes")));
        saveShot(QStringLiteral("settings-quiet-hours-now"));
        QStringList runs;
        ROAD_STEP(runs = toolRunsOfDownload(m_server.baseUrl() + QStringLiteral("/quiet-now/clip.mkv")));
        QVERIFY2(std::any_of(runs.cbegin(), runs.cend(),
                             [](const QString& run) { return run.contains(QStringLiteral("--limit-rate 1048576")); }),
                 qPrintable(runs.join(QLatin1Char('\n'))));

        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));
        ROAD_STEP(setQuietTime(quietEndRow, from, QStringLiteral("settings_quiet_hours_end_minutes")));
        saveShot(QStringLiteral("settings-quiet-hours-empty"));
        ROAD_STEP(runs = toolRunsOfDownload(m_server.baseUrl() + QStringLiteral("/quiet-never/clip.mkv")));
        QVERIFY2(std::none_of(runs.cbegin(), runs.cend(),
                              [](const QString& run) { return run.contains(QStringLiteral("--limit-rate")); }),
                 qPrintable(runs.join(QLatin1Char('\n'))));
    }

private:
    // This program and what it starts get mounts of their own, so the
    // test's mounts never show on the machine.
    static void enterPrivateMounts() {
        static bool entered = false;
        if (entered)
            return;
        QVERIFY2(::unshare(CLONE_NEWNS) == 0, strerror(errno));
        QVERIFY2(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0, strerror(errno));
        entered = true;
    }
    static void mountTmpfs(const QString& folder, unsigned long flags) {
        QVERIFY(QDir().mkpath(folder));
        static_cast<void>(::umount2(folder.toUtf8().constData(), MNT_DETACH));
        QVERIFY2(::mount("tmpfs", folder.toUtf8().constData(), "tmpfs", flags, "size=16m") == 0,
                 strerror(errno));
    }

    static void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QJsonObject readJsonObject(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }
    // The preference file with `values` put over what it holds, as the app
    // left it after the person changed them.
    void writePreferences(const QJsonObject& values) const {
        QJsonObject file = readJsonObject(preferencesFile());
        QJsonObject all = storedValues();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            all.insert(it.key(), it.value());
        file.insert(QStringLiteral("values"), all);
        QFile written(preferencesFile());
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(QJsonDocument(file).toJson());
    }

    // Makes the large clip and serves it at /<name>/clip.mkv.
    void serveLargeClip() {
        const QString path = m_work.filePath(QStringLiteral("large.mkv"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25",
                      "-f", "lavfi", "-i", "sine=frequency=440", "-t", "8", "-c:v", "libx264", "-b:v", "900k",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
        QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_largeClip = file.readAll();
        m_largeClipSeconds = durationOf(path);
        QVERIFY2(m_largeClip.size() > 600 * 1024, qPrintable(QString::number(m_largeClip.size())));
        const auto body = std::make_shared<const std::string>(m_largeClip.toStdString());
        m_server.server().Get("/([a-z0-9-]+)/clip.mkv", [body](const httplib::Request& request,
                                                              httplib::Response& response) {
            clampRangesToBody(request, body->size());
            response.set_content(*body, "video/x-matroska");
        });
    }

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
