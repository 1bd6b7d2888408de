#include "road_fixture.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <atomic>
#include <httplib.h>

using namespace korvel::test;

// A person copies a link in another program: the popup shows at the bottom
// right of the screen without taking the focus, Download now saves the clip
// and the popup says so; Close puts it away. A YouTube link shows what the
// site's public endpoint tells of it. A link copied in the app's own window,
// one just dismissed, one copied while snoozed, or any with capture switched
// off offers nothing; the card's Reset lets a dismissed link show again and
// its Resume ends a snooze. More options hands the link to the main
// window's quick download sheet.
class CaptureRoadTest : public RoadFixture {
    Q_OBJECT

    // Inside the popup (300 x 420): the primary button of the action bar and
    // the Close button of the saved row.
    static constexpr QPoint downloadNow{110, 387};
    static constexpr QPoint closeSaved{150, 392};
    // The snooze button beside it, and the menu's "1 hour".
    static constexpr QPoint snoozeButton{266, 387};
    static constexpr QPoint snoozeOneHour{157, 221};
    static constexpr QRect snoozeMenuArea{124, 160, 176, 200};
    // The output card's button for more options.
    static constexpr QPoint moreOptions{266, 335};
    // With three links queued: the far end of the title's row, and the
    // uploader's row below it.
    static constexpr QRect titleRowEnd{150, 244, 134, 26};
    static constexpr QRect uploaderRow{16, 276, 110, 20};
    // The header's close button.
    static constexpr QPoint dismiss{274, 20};

    // The side bar's Settings entry in the main window.
    static constexpr QPoint settingsEntry{85, 575};
    // On the general settings page: floating capture's switch.
    static constexpr QPoint captureSwitch{1090, 579};
    // The switch of the start at login, above.
    static constexpr QPoint launchAtLoginSwitch{1090, 259};
    // Its Reset of the capture pauses.
    static constexpr QPoint resetPauses{1070, 706};
    // Its status row, and the Resume a snooze brings there.
    static constexpr QRect cardStatusArea{506, 615, 620, 50};
    static constexpr QPoint resumeCapture{1068, 642};
    static constexpr QRect resumeArea{1030, 630, 80, 25};
    QImage cardStatus() const { return windowPicture().copy(cardStatusArea); }
    bool resumeShown() const { return !isPlain(windowPicture().copy(resumeArea)); }

    double m_clipSeconds = 0;

    // The stand-in of the sites' preview endpoints and thumbnail host.
    // A short title: the link in its place would fill the row.
    static constexpr const char* previewTitle = "Road clip";
    static constexpr QRgb thumbnailColour = 0xffd81b60;
    std::atomic<int> m_previewAsks{0};
    std::atomic<qint64> m_previewAnswerMicros{0};
    void servePreviews() {
        m_server.server().Get("/oembed", [this](const httplib::Request&, httplib::Response& response) {
            QElapsedTimer answering;
            answering.start();
            const QJsonObject answer{{QStringLiteral("title"), QString::fromLatin1(previewTitle)},
                                     {QStringLiteral("author_name"), QStringLiteral("Road Uploader")},
                                     {QStringLiteral("thumbnail_url"), QStringLiteral("ignored for YouTube")}};
            response.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(),
                                 "application/json");
            m_previewAnswerMicros += answering.nsecsElapsed() / 1000;
            ++m_previewAsks;
        });
        QImage picture(640, 360, QImage::Format_RGB32);
        picture.fill(thumbnailColour);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPG"));
        m_server.server().Get("/vi/.*", [jpeg](const httplib::Request&, httplib::Response& response) {
            response.set_content(jpeg.toStdString(), "image/jpeg");
        });
    }
    // How many pixels of the popup show the served thumbnail.
    static int thumbnailPixels(const QImage& popup) {
        int count = 0;
        const QColor wanted(thumbnailColour);
        for (int y = 0; y < popup.height(); ++y)
            for (int x = 0; x < popup.width(); ++x) {
                const QColor seen = popup.pixelColor(x, y);
                if (std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green())
                        + std::abs(seen.blue() - wanted.blue()) < 30)
                    ++count;
            }
        return count;
    }

    // The app's popup window: a second visible window of 300 x 420.
    qulonglong popupWindow() const {
        for (const qulonglong window : m_display->windowsOf(m_app->pid()))
            if (m_display->geometry(window).size() == QSize(300, 420))
                return window;
        return 0;
    }
    // No window has the input focus: the person works in another program.
    void focusElsewhere() const {
        const QString root = m_display->xdotool({QStringLiteral("search"), QStringLiteral("--maxdepth"),
                                                 QStringLiteral("0"), QStringLiteral("--name"), QString()});
        const QString id = root.section(QLatin1Char('\n'), 0, 0);
        m_display->xdotool({QStringLiteral("windowfocus"), id.isEmpty() ? QStringLiteral("0") : id});
    }
    QByteArray roadLogText() const {
        QFile log(roadLog());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    // How often the app's verbose log holds the line.
    int logCount(const char* line) const { return int(roadLogText().count(line)); }
    // The app has heard that its window lost the focus (its verbose log says so).
    bool mainWindowBlurred() const { return logCount("Window blurred") > m_blursBefore; }
    int blursSoFar() const { return logCount("Window blurred"); }
    int m_blursBefore = 0;
    static constexpr const char* urlDetected = "[ClipboardMonitor] URL detected: ";
    static constexpr const char* dedupSkip = "[ClipboardMonitor] dedup skip: ";
    // Copies the link and waits until the clipboard monitor has reported it
    // to its listeners; capture hears of it only while it runs.
    void copyUntilReported(const QString& url) {
        const int before = logCount(urlDetected);
        ROAD_STEP(copyToClipboard(url));
        QVERIFY2(QTest::qWaitFor([&] { return logCount(urlDetected) > before; }, roadBound(20000)),
                 "the clipboard monitor never reported the copied link");
    }
    // The app's resident memory, from the kernel's own account.
    qint64 residentKiB() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_app->pid()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }
    // Whether a file the app keeps in its home, its logs aside, holds the text.
    bool appFilesHold(const QString& text) const {
        const QByteArray wanted = text.toUtf8();
        QDirIterator files(m_home->supportFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.contains(QStringLiteral("/logs/")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(wanted))
                return true;
        }
        return false;
    }
    QImage popupPicture(qulonglong window) const {
        return m_display->grab().copy(m_display->geometry(window));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/capture/.*", 2);
        QVERIFY(m_clipSeconds > 0);
        ROAD_STEP(servePreviews());
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aCopiedLinkIsDownloadedFromThePopup() {
        ROAD_STEP(useSeasonedHome());
        QProcessEnvironment verbose;
        verbose.insert(QStringLiteral("KORVEL_LOG_VERBOSE"), QStringLiteral("1"));
        verbose.insert(QStringLiteral("KORVEL_PREVIEW_ORIGIN"), m_server.baseUrl());
        // A link already on the clipboard when the app starts is not news.
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/capture/before-start.mp4")));
        ROAD_STEP(startApp({}, verbose));
        ROAD_STEP(waitForHomeScreen());
        // Copied while the app's own window has the focus: no offer. The blur
        // that follows shows the focus was there.
        QVERIFY2(QTest::qWaitFor([&] { return logCount("[CaptureLifecycle] started") == 1; }, roadBound(30000)),
                 "capture did not start");
        m_blursBefore = blursSoFar();
        ROAD_STEP(copyUntilReported(m_server.baseUrl() + QStringLiteral("/capture/while-focused.mp4")));
        QVERIFY2(logCount(urlDetected) == 1, "the link on the clipboard before the start was reported");
        focusElsewhere();
        QVERIFY2(QTest::qWaitFor([&] { return mainWindowBlurred(); }, roadBound(10000)),
                 "the main window kept the focus");

        const QString url = m_server.baseUrl() + QStringLiteral("/capture/clip.mp4");
        const qint64 residentBefore = residentKiB();
        QElapsedTimer sinceCopy;
        sinceCopy.start();
        ROAD_STEP(copyToClipboard(url));
        qulonglong popup = 0;
        QVERIFY2(QTest::qWaitFor([&] { return (popup = popupWindow()) != 0; }, roadBound(20000)),
                 qPrintable(QStringLiteral("no popup came: ") + m_display->describeWindowsOf(m_app->pid())));
        const QRect frame = m_display->geometry(popup);
        qInfo() << "popup at" << frame << "mapped" << sinceCopy.elapsed() << "ms after the copy";
        // Links are taken one at a time in order: had the first been offered,
        // the popup would have come for it, before the second was reported.
        {
            const QByteArray log = roadLogText();
            const qsizetype secondReport = log.indexOf(urlDetected, log.indexOf(urlDetected) + 1);
            QVERIFY2(secondReport >= 0 && log.indexOf("[FloatingWindow] spawned") > secondReport,
                     "the link copied while the window had the focus was offered");
        }
        // Its countdown runs down, so the picture never settles: it only has to show.
        QVERIFY(QTest::qWaitFor([&] { return !isPlain(popupPicture(popup)); }, roadBound(15000)));
        saveShot(QStringLiteral("capture-popup-idle"));
        qInfo() << "the popup's engine added" << (residentKiB() - residentBefore) / 1024.0 << "MiB resident";

        m_display->click(frame.topLeft() + downloadNow);
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)),
                 qPrintable(describe(rows())));
        QVERIFY(!completedFile(url, m_clipSeconds).isEmpty());
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() != 0; }, roadBound(15000)),
                 "the popup did not show the saved file");
        // Its countdown runs down, so the picture never settles: it only has to show.
        QVERIFY(QTest::qWaitFor([&] { return !isPlain(popupPicture(popup)); }, roadBound(15000)));
        saveShot(QStringLiteral("capture-popup-saved"));

        m_display->click(frame.topLeft() + closeSaved);
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() == 0; }, roadBound(15000)),
                 "Close left the popup up");

        // Another link: the same popup shows again, and its close button puts it away.
        sinceCopy.restart();
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/capture/second.mp4")));
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() != 0; }, roadBound(20000)),
                 "no popup for a second link");
        qInfo() << "shown again" << sinceCopy.elapsed() << "ms after the second copy";
        QVERIFY(QTest::qWaitFor([&] { return !isPlain(popupPicture(popup)); }, roadBound(15000)));
        m_display->click(frame.topLeft() + dismiss);
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() == 0; }, roadBound(15000)),
                 "Dismiss left the popup up");

        // A YouTube link: its preview comes from the site's endpoint (here the
        // stand-in), with the title, the uploader and the id's own thumbnail.
        const QString youtube = QStringLiteral("https://www.youtube.com/watch?v=RoadPrevw01");
        sinceCopy.restart();
        const qint64 answeredBefore = m_previewAnswerMicros;
        ROAD_STEP(copyToClipboard(youtube));
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() != 0; }, roadBound(20000)),
                 "no popup for a YouTube link");
        const qint64 previewMapped = sinceCopy.elapsed();
        QCOMPARE(m_previewAsks.load(), 1);
        QVERIFY2(QTest::qWaitFor([&] { return thumbnailPixels(popupPicture(popup)) > 20000; }, roadBound(15000)),
                 "the popup never showed the preview's thumbnail");
        {
            const QImage shown = popupPicture(popup);
            QVERIFY2(isPlain(shown.copy(titleRowEnd)) && !isPlain(shown.copy(uploaderRow)),
                     "the popup shows no short title over an uploader");
        }
        qInfo() << "preview shown" << previewMapped << "ms after the copy; the endpoint answered in"
                << (m_previewAnswerMicros - answeredBefore) / 1000.0 << "ms";
        saveShot(QStringLiteral("capture-popup-preview"));
        // The rich preview is kept in the extraction history under its title.
        QVERIFY2(QTest::qWaitFor([&] { return appFilesHold(QString::fromLatin1(previewTitle)); },
                                 roadBound(15000)),
                 "the preview's title was not recorded");
        m_display->click(frame.topLeft() + dismiss);
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() == 0; }, roadBound(15000)),
                 "Dismiss left the preview up");

        // The same link again at once: it was just dismissed, so nothing shows.
        const int skipsBefore = logCount(dedupSkip);
        ROAD_STEP(copyToClipboard(youtube));
        QVERIFY2(QTest::qWaitFor([&] { return logCount(dedupSkip) > skipsBefore; }, roadBound(20000)),
                 "the clipboard monitor never weighed the repeated link");
        QVERIFY2(popupWindow() == 0, "a popup came for a link just dismissed");

        // Settings: the general page shows floating capture's card.
        QVERIFY(clickAndSettle(m_app->at(settingsEntry.x(), settingsEntry.y())));
        saveShot(QStringLiteral("capture-settings-card"));

        // Its Reset forgets the links handled: the same link shows again,
        // from the preview kept the first time.
        QVERIFY(clickAndSettle(m_app->at(resetPauses.x(), resetPauses.y())));
        QVERIFY2(QTest::qWaitFor([&] { return logCount("[Capture] cooldowns reset by user") == 1; },
                                 roadBound(10000)),
                 "Reset did not reach capture");
        m_blursBefore = blursSoFar();
        focusElsewhere();
        QVERIFY(QTest::qWaitFor([&] { return mainWindowBlurred(); }, roadBound(10000)));
        ROAD_STEP(copyToClipboard(youtube));
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() != 0; }, roadBound(20000)),
                 "no popup for the link after Reset");
        QCOMPARE(m_previewAsks.load(), 1);

        // Snoozed for an hour from the popup's menu: it goes, and the next
        // link is let pass.
        const auto menu = [&] { return popupPicture(popup).copy(snoozeMenuArea); };
        const QImage closedMenu = menu();
        m_display->click(frame.topLeft() + snoozeButton);
        QVERIFY2(QTest::qWaitFor([&] { return menu() != closedMenu && pictureSettled(menu); }, roadBound(10000)),
                 "the snooze menu did not open");
        saveShot(QStringLiteral("capture-popup-snooze-menu"));
        m_display->click(frame.topLeft() + snoozeOneHour);
        QVERIFY2(QTest::qWaitFor([&] { return logCount("[Capture] snoozed for ") == 1; }, roadBound(10000)),
                 "the snooze was not taken");
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() == 0; }, roadBound(15000)),
                 "the popup stayed up when snoozed");
        const int droppedBefore = logCount("[Capture] dropped (snoozed): ");
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/capture/while-snoozed.mp4")));
        QVERIFY2(QTest::qWaitFor([&] { return logCount("[Capture] dropped (snoozed): ") > droppedBefore; },
                                 roadBound(20000)),
                 "capture did not weigh the link copied while snoozed");
        QVERIFY2(popupWindow() == 0, "a popup came while snoozed");
        // The card says until when, and its Resume ends the snooze.
        QVERIFY2(QTest::qWaitFor([&] { return resumeShown() && pictureSettled([this] { return cardStatus(); }); },
                                 roadBound(10000)),
                 "the card offered no Resume while snoozed");
        saveShot(QStringLiteral("capture-settings-card-snoozed"));
        QVERIFY(clickAndSettle(m_app->at(resumeCapture.x(), resumeCapture.y())));
        QVERIFY2(QTest::qWaitFor([&] { return logCount("[Capture] resumed from snooze") == 1; }, roadBound(10000)),
                 "Resume did not reach capture");
        QVERIFY2(QTest::qWaitFor([&] { return !resumeShown(); }, roadBound(10000)),
                 "the card kept its Resume after the snooze ended");
        m_blursBefore = blursSoFar();
        focusElsewhere();
        QVERIFY(QTest::qWaitFor([&] { return mainWindowBlurred(); }, roadBound(10000)));
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/capture/after-resume.mp4")));
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() != 0; }, roadBound(20000)),
                 "no popup after Resume");

        // More options: the main window's quick download sheet takes the link.
        QVERIFY(QTest::qWaitFor([&] { return !isPlain(popupPicture(popup)); }, roadBound(15000)));
        m_display->click(frame.topLeft() + moreOptions);
        QVERIFY2(QTest::qWaitFor([&] { return popupWindow() == 0; }, roadBound(15000)),
                 "the popup stayed up after More options");
        QVERIFY2(QTest::qWaitFor([&] { return dialogSettled(); }, roadBound(60000)),
                 "More options opened no sheet");
        saveShot(QStringLiteral("capture-more-options-sheet"));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "the sheet stayed open");
        QVERIFY(clickAndSettle(m_app->at(settingsEntry.x(), settingsEntry.y())));

        // Its switch off: the choice is stored, and the next copy offers nothing.
        QVERIFY(clickAndSettle(m_app->at(captureSwitch.x(), captureSwitch.y())));
        saveShot(QStringLiteral("capture-settings-card-off"));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return storedValues()
                                    .value(QStringLiteral("floating_capture.preferences.v1"))
                                    .toString() == QStringLiteral("{\"enabled\":false}");
                     },
                     roadBound(10000)),
                 "the switch stored no choice");
        QVERIFY2(QTest::qWaitFor([&] { return logCount("[Capture] stopped") == 1; }, roadBound(10000)),
                 "capture did not stop");
        m_blursBefore = blursSoFar();
        focusElsewhere();
        QVERIFY(QTest::qWaitFor([&] { return mainWindowBlurred(); }, roadBound(10000)));
        ROAD_STEP(copyUntilReported(m_server.baseUrl() + QStringLiteral("/capture/after-off.mp4")));
        QVERIFY2(popupWindow() == 0, "a popup came with capture switched off");
    }

    // Launch at login writes the desktop's autostart entry; the desktop
    // starts what its Exec line says at the next login: the app without its
    // window, and a link copied then is offered in the popup all the same.
    void aLoginStartOffersACopiedLink() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(clickAndSettle(m_app->at(settingsEntry.x(), settingsEntry.y())));
        saveShot(QStringLiteral("capture-settings-general"));
        const QDir autostart(QDir(m_home->root()).filePath(QStringLiteral(".config/autostart")));
        const auto entries = [&] { return autostart.entryList({QStringLiteral("*.desktop")}, QDir::Files); };
        QVERIFY(entries().isEmpty());
        m_display->click(m_app->at(launchAtLoginSwitch.x(), launchAtLoginSwitch.y()));
        QVERIFY2(QTest::qWaitFor([&] { return entries().size() == 1; }, roadBound(15000)),
                 "Launch at login wrote no autostart entry");
        const QString entry = autostart.filePath(entries().constFirst());
        ROAD_STEP(stopApp());

        // The entry is one the desktop reads.
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validate.waitForFinished(30000), "desktop-file-validate did not run");
        const QString said = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
        QVERIFY2(validate.exitCode() == 0 && !said.contains(QStringLiteral("error")), qPrintable(said));
        // Its Exec line names this program, followed by the arguments of the start.
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString exec;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Exec="))
                exec = QString::fromUtf8(line.mid(5));
        QStringList arguments = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(!arguments.isEmpty(), "the entry has no Exec line");
        QCOMPARE(QFileInfo(arguments.takeFirst()).canonicalFilePath(),
                 QFileInfo(m_app->program()).canonicalFilePath());

        // The login's start: capture runs, and no window shows.
        m_app = std::make_unique<KorvelProcess>(*m_home, *m_display, m_bus->address(), m_catalog, roadLog());
        m_app->setEnvironment(QStringLiteral("KORVEL_LOG_VERBOSE"), QStringLiteral("1"));
        QVERIFY(m_app->startWithoutWindow(arguments));
        QVERIFY2(QTest::qWaitFor([&] { return !m_app->running() || logCount("[CaptureLifecycle] started") > 0; },
                                 roadBound(60000)),
                 qPrintable(QStringLiteral("capture did not start: ") + m_app->logTail()));
        QVERIFY2(m_display->windowsOf(m_app->pid()).isEmpty(),
                 qPrintable(QStringLiteral("the login start showed a window: ")
                            + m_display->describeWindowsOf(m_app->pid())));

        const QString url = m_server.baseUrl() + QStringLiteral("/capture/after-login.mp4");
        ROAD_STEP(copyToClipboard(url));
        qulonglong popup = 0;
        QVERIFY2(QTest::qWaitFor([&] { return (popup = popupWindow()) != 0; }, roadBound(20000)),
                 qPrintable(QStringLiteral("no popup came: ") + m_display->describeWindowsOf(m_app->pid())));
        const QRect frame = m_display->geometry(popup);
        QVERIFY(QTest::qWaitFor([&] { return !isPlain(popupPicture(popup)); }, roadBound(15000)));
        saveShot(QStringLiteral("capture-popup-after-login"));
        m_display->click(frame.topLeft() + downloadNow);
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)),
                 qPrintable(describe(rows())));
        QVERIFY(!completedFile(url, m_clipSeconds).isEmpty());
    }

    void withCaptureOffACopyOffersNothing() {
        ROAD_STEP(useSeasonedHome());
        const QJsonObject off{{QStringLiteral("enabled"), false}};
        ROAD_STEP(storePreferences({{QStringLiteral("floating_capture.preferences.v1"),
                                     QString::fromUtf8(QJsonDocument(off).toJson(QJsonDocument::Compact))}}));
        QProcessEnvironment verbose;
        verbose.insert(QStringLiteral("KORVEL_LOG_VERBOSE"), QStringLiteral("1"));
        ROAD_STEP(startApp({}, verbose));
        ROAD_STEP(waitForHomeScreen());
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral("\\[Boot\\] floating_capture done in"))),
                 "floating capture's start-up step never ran");
        m_blursBefore = blursSoFar();
        focusElsewhere();
        QVERIFY(QTest::qWaitFor([&] { return mainWindowBlurred(); }, roadBound(10000)));
        ROAD_STEP(copyUntilReported(m_server.baseUrl() + QStringLiteral("/capture/other.mp4")));
        QVERIFY2(popupWindow() == 0, "a popup came with capture off");
        QCOMPARE(logCount("[CaptureLifecycle] started"), 0);
    }
};

KORVEL_TEST_CLASS(CaptureRoadTest);

#include "tst_capture_road.moc"
