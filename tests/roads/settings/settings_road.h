#pragma once

#include "road_fixture.h"
#include "support/fake_notification_server.h"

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

namespace korvel::test {

// What every settings road shares: a notification server on the road's bus,
// a short and a large clip served, the settings screen opened on a page of
// a seasoned home with Ctrl+comma, and the values the preference file then
// holds.
class SettingsRoad : public RoadFixture {
    Q_OBJECT

protected:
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

    // The arguments, joined by blanks, of each process of the running app
    // (the app and what it started, at any depth) whose arguments hold
    // `text`. Other roads may run the same links at the same time.
    QStringList argumentsOfProcessesNaming(const QString& text) const {
        QStringList found;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString arguments = QString::fromUtf8(file.readAll()).replace(QChar(0), QLatin1Char(' ')).trimmed();
            if (arguments.contains(text) && startedByTheApp(pid.toLongLong()))
                found << arguments;
        }
        return found;
    }

    // Whether the app is `pid` or one of its forebears.
    bool startedByTheApp(qint64 pid) const {
        for (int depth = 0; pid > 1 && depth < 32; ++depth) {
            if (pid == m_app->pid())
                return true;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // "pid (name) state parent ...": the name may hold blanks and brackets.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 2)
                return false;
            pid = fields.at(1).toLongLong();
        }
        return false;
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

private Q_SLOTS:
    void initTestCase();
    void cleanup();
};

} // namespace korvel::test
