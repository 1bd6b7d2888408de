#include "road_fixture.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace korvel::test;

// A person copies a link in another program: the popup shows at the bottom
// right of the screen without taking the focus, Download now saves the clip
// and the popup says so; Close puts it away. With capture switched off a
// copy offers nothing.
class CaptureRoadTest : public RoadFixture {
    Q_OBJECT

    // Inside the popup (300 x 420): the primary button of the action bar and
    // the Close button of the saved row.
    static constexpr QPoint downloadNow{110, 387};
    static constexpr QPoint closeSaved{150, 392};
    // The header's close button.
    static constexpr QPoint dismiss{274, 20};

    // The side bar's Settings entry in the main window.
    static constexpr QPoint settingsEntry{85, 575};
    // On the general settings page: floating capture's switch.
    static constexpr QPoint captureSwitch{1090, 579};

    double m_clipSeconds = 0;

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
    // The app has heard that its window lost the focus (its verbose log says so).
    bool mainWindowBlurred() const {
        QFile log(roadLog());
        return log.open(QIODevice::ReadOnly) && log.readAll().count("Window blurred") > m_blursBefore;
    }
    int blursSoFar() const {
        QFile log(roadLog());
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("Window blurred")) : 0;
    }
    int m_blursBefore = 0;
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
    QImage popupPicture(qulonglong window) const {
        return m_display->grab().copy(m_display->geometry(window));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/capture/.*", 2);
        QVERIFY(m_clipSeconds > 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aCopiedLinkIsDownloadedFromThePopup() {
        ROAD_STEP(useSeasonedHome());
        QProcessEnvironment verbose;
        verbose.insert(QStringLiteral("KORVEL_LOG_VERBOSE"), QStringLiteral("1"));
        ROAD_STEP(startApp({}, verbose));
        ROAD_STEP(waitForHomeScreen());
        m_blursBefore = blursSoFar();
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
        qInfo() << "popup at" << frame << "mapped" << sinceCopy.elapsed() << "ms after the first copy";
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

        // Settings: the general page shows floating capture's card.
        QVERIFY(clickAndSettle(m_app->at(settingsEntry.x(), settingsEntry.y())));
        saveShot(QStringLiteral("capture-settings-card"));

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
        m_blursBefore = blursSoFar();
        focusElsewhere();
        QVERIFY(QTest::qWaitFor([&] { return mainWindowBlurred(); }, roadBound(10000)));
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/capture/after-off.mp4")));
        QTest::qWait(4000);
        QVERIFY2(popupWindow() == 0, "a popup came with capture switched off");
    }

    void withCaptureOffACopyOffersNothing() {
        ROAD_STEP(useSeasonedHome());
        const QJsonObject off{{QStringLiteral("enabled"), false}};
        ROAD_STEP(storePreferences({{QStringLiteral("floating_capture.preferences.v1"),
                                     QString::fromUtf8(QJsonDocument(off).toJson(QJsonDocument::Compact))}}));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        focusElsewhere();
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/capture/other.mp4")));
        // The monitor would have offered it within its debounce; twice that passes.
        QTest::qWait(4000);
        QVERIFY2(popupWindow() == 0, "a popup came with capture off");
    }
};

KORVEL_TEST_CLASS(CaptureRoadTest);

#include "tst_capture_road.moc"
