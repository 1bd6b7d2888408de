#include "road_fixture.h"
#include "support/test_registry.h"

#include <QFile>

using namespace korvel::test;

// A person starts the app over a database file that is not a database: the
// notice covers the window, and a link pasted and started behind it, by the
// URL field or by the shortcut, starts nothing and toasts nothing. Once the
// file is set aside and the notice is gone, the same keys download the link.
class DatabaseDamageRoadTest : public RoadFixture {
    Q_OBJECT

    // The notice's button, in the main window at the size it opens with
    // (1152x720): set aside, then continue once the file is kept aside.
    static constexpr QPoint noticeButton{576, 415};
    static constexpr QPoint continueButton{576, 407};

    bool settle() { return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)); }

    double m_clipSeconds = 0;

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/damaged/.*", 2);
        QVERIFY(m_clipSeconds > 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aLinkPastedBehindTheNoticeStartsNothing() {
        const QString url = m_server.baseUrl() + QStringLiteral("/damaged/clip.mp4");
        ROAD_STEP(useSeasonedHome());
        {
            QFile database(m_home->databaseFile());
            QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(database.write(QByteArray(64 * 1024, 'x')) > 0);
        }
        QFile::remove(m_home->databaseFile() + QStringLiteral("-wal"));
        QFile::remove(m_home->databaseFile() + QStringLiteral("-shm"));
        ROAD_STEP(startApp());
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral("The database file is not a database"))),
                 "the app never found the file damaged");
        QVERIFY(settle());
        const QImage notice = windowPicture();
        saveShot(QStringLiteral("damage-notice"));

        // The person's usual start, and the paste-and-start shortcut.
        copyToClipboard(url);
        m_display->key(QStringLiteral("ctrl+n"));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->key(QStringLiteral("ctrl+v"));
        m_display->key(QStringLiteral("Return"));
        m_display->key(QStringLiteral("ctrl+shift+v"));
        QVERIFY(settle());
        saveShot(QStringLiteral("damage-notice-after-keys"));
        QVERIFY2(windowPicture() == notice, "the keys behind the notice changed the window");

        // Set aside: the window takes its input in order, so the keys above
        // have been handled by the time the click is.
        QVERIFY2(clickAndSettle(noticeButton), "the notice's button did nothing");
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral("a new database was started"))),
                 "the damaged file was not set aside");
        QVERIFY(settle());
        saveShot(QStringLiteral("damage-set-aside"));
        QVERIFY2(clickAndSettle(continueButton), "the notice did not go");
        QVERIFY(rows().isEmpty());
        const QString log = appLog();
        QVERIFY2(!log.contains(QStringLiteral("Download start failed")), "a download was started behind the notice");
        QVERIFY2(!log.contains(url), "the link reached the app behind the notice");

        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        QVERIFY(!completedFile(url, m_clipSeconds).isEmpty());
        saveShot(QStringLiteral("damage-after-fresh-start"));
    }
};

KORVEL_TEST_CLASS(DatabaseDamageRoadTest);

#include "tst_database_damage_road.moc"
