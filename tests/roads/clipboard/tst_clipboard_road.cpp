#include "clipboard_owner.h"
#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace korvel::test;

// A person copies from a program that then never hands the text over: the
// window goes on taking presses while the app waits for the clipboard, the
// wait ends by itself without a word to the person, and a link copied next
// from a program that answers is offered in the URL field and downloads.
class ClipboardRoadTest : public RoadFixture {
    Q_OBJECT

    // In the settings over the main window at the size it opens with
    // (1152x720): the sidebar's Downloads entry.
    static constexpr QPoint downloadsEntry{360, 216};

    double m_clipSeconds = 0;

    // Every line the app has written to its log files.
    QString appLog() const {
        QString text;
        const QDir logs(QDir(m_home->supportFolder()).filePath(QStringLiteral("logs")));
        for (const QString& name : logs.entryList(QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    bool readGaveUp() const { return appLog().contains(QStringLiteral("Clipboard read given up")); }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/clipboard/.*", 2);
        QVERIFY(m_clipSeconds > 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aHungOwnerHoldsUpNoPress() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        // The URL field as Ctrl+N leaves it with nothing on the clipboard.
        m_display->key(QStringLiteral("ctrl+n"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        const QImage emptyField = windowPicture().copy(urlField);
        const QImage home = windowPicture();
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY2(
            QTest::qWaitFor([&] { return windowPicture() != home && screenSettled(); }, roadBound(15000)),
            "Ctrl+comma opened nothing");
        const QImage settings = windowPicture();

        // The app hears of the new owner and asks it for the text.
        const ClipboardOwner hung(m_display->name(), {{"UTF8_STRING", "https://vimeo.com/76979871"}}, false);
        QVERIFY2(QTest::qWaitFor([&] { return !hung.askedInto().isEmpty(); }, roadBound(10000)),
                 "the app never asked the clipboard's new owner");
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        m_display->click(m_app->at(downloadsEntry.x(), downloadsEntry.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != settings; }, roadBound(15000)),
                 "the Downloads entry showed no other page");
        const bool whileWaiting = !readGaveUp();
        qInfo("the press showed its page %lld ms after the app asked the owner", sinceAsked.elapsed());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        const QImage pressed = windowPicture();
        saveShot(QStringLiteral("clipboard-hung-press"));
        // Only the app's bounded reader asked; nothing on the window's thread did.
        const QByteArrayList asked = hung.askedInto();
        QVERIFY2(asked.count("KORVEL_CLIPBOARD") == asked.size(),
                 qPrintable(QStringLiteral("asked into: ") + QString::fromLatin1(asked.join(", "))));
        QVERIFY2(whileWaiting, "the press showed its page only once the clipboard read had given up");
        QVERIFY2(QTest::qWaitFor([&] { return readGaveUp(); }, roadBound(15000)),
                 "the clipboard read never gave up");
        // Nothing tells the person: the page stays as the press left it.
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("clipboard-hung-given-up"));
        QVERIFY2(windowPicture() == pressed, "the window changed once the read gave up");

        // A program that answers: its link is in the URL field on the home
        // screen, and Enter downloads it.
        const QString url = m_server.baseUrl() + QStringLiteral("/clipboard/clip.mp4");
        ROAD_STEP(copyToClipboard(url));
        m_display->key(QStringLiteral("ctrl+n"));
        QVERIFY2(
            QTest::qWaitFor([&] { return windowPicture().copy(urlField) != emptyField && screenSettled(); },
                            roadBound(15000)),
            "the copied link never showed in the URL field");
        saveShot(QStringLiteral("clipboard-link-offered"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)),
                 qPrintable(describe(rows())));
        QVERIFY(!completedFile(url, m_clipSeconds).isEmpty());
    }
};

KORVEL_TEST_CLASS(ClipboardRoadTest);

#include "tst_clipboard_road.moc"
