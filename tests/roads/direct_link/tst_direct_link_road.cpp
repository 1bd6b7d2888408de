#include "road_fixture.h"
#include "support/cut_media.h"
#include "support/fake_notification_server.h"
#include "support/test_registry.h"
#include "support/throttled_route.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <httplib.h>

using namespace korvel::test;

// A person pastes a link straight to a media file that the server sends as
// plain bytes, so that the gallery engine fetches it. The file lands in the
// download folder under the link's own name, and the desktop's toast names
// it; a second file of the same name lands beside it, the first one
// untouched. A file the server cut short (its index still whole) fails its
// row with Retry and leaves nothing in the folder.
class DirectLinkRoadTest : public RoadFixture {
    Q_OBJECT

    FakeNotificationServer m_notifications;
    std::shared_ptr<Throttle> m_slow;
    double m_clipSeconds = 0;
    size_t m_clipBytes = 0;

    QString clipUrl(const QString& road) const {
        return m_server.baseUrl() + QStringLiteral("/bytes/%1/clip.mp4").arg(road);
    }
    // The media files the download folder holds, by name.
    QStringList mediaInDownloads() const {
        QStringList names;
        for (const QString& file : RoadHome::filesIn(m_home->downloads()))
            names << QFileInfo(file).fileName();
        names.sort();
        return names;
    }
    bool toastNames(const QString& file) const {
        return std::any_of(m_notifications.calls.cbegin(), m_notifications.calls.cend(),
                           [&](const FakeNotificationServer::Call& call) {
                               return call.summary.contains(file) || call.body.contains(file);
                           });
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
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        m_clipSeconds = durationOf(m_work.filePath(QStringLiteral("clip.mp4")));
        m_clipBytes = size_t(clip.size());
        // Held back until the window is hidden, so the toast comes while it is.
        m_slow = serveThrottled(m_server, "/bytes/([a-z0-9-]+)/clip.mp4",
                                std::make_shared<const std::string>(clip.toStdString()), "application/octet-stream",
                                size_t(clip.size() / 4));
        // A minute of faststart MP4 of which the server sends the first 60 %
        // as the whole file.
        const QString cut = cutClip(m_work.path(), QStringLiteral("cut.mp4"), 60, 0.6);
        QVERIFY2(!cut.isEmpty(), "ffmpeg could not make the cut clip");
        QFile cutFile(cut);
        QVERIFY(cutFile.open(QIODevice::ReadOnly));
        const auto cutBytes = std::make_shared<const std::string>(cutFile.readAll().toStdString());
        serveThrottled(m_server, "/cut-bytes/([a-z0-9-]+)/clip.mp4", cutBytes, "application/octet-stream", 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aDirectLinkLandsUnderItsOwnName() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        m_notifications.calls.clear();
        const QString first = clipUrl(QStringLiteral("direct"));
        ROAD_STEP(startFromUrlField(first));
        QVERIFY2(waitForStatus(first, {QStringLiteral("downloading")}, roadBound(90000)), qPrintable(describe(rows())));
        // Hidden, so that the desktop's toast announces the file.
        ROAD_STEP(hideWindowDuringTransfer(*m_slow, m_clipBytes));
        m_slow->setRate(0);
        QVERIFY2(waitForStatus(first, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QCOMPARE(findRow(first).filename, QStringLiteral("clip.mp4"));
        QCOMPARE(QFileInfo(completedFile(first, m_clipSeconds)).fileName(), QStringLiteral("clip.mp4"));
        QVERIFY2(QTest::qWaitFor([&] { return toastNames(QStringLiteral("clip.mp4")); }, roadBound(30000)),
                 qPrintable(QStringLiteral("no toast named clip.mp4; %1 arrived").arg(m_notifications.calls.size())));
        m_display->xdotool({QStringLiteral("windowmap"), QString::number(m_app->window())});
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("direct-link-clip"));

        // The same name again: the second file goes beside the first.
        const QFileInfo firstFile(completedFile(first, m_clipSeconds));
        const QDateTime firstWritten = firstFile.lastModified();
        const QString second = clipUrl(QStringLiteral("again"));
        m_slow->setRate(0);
        ROAD_STEP(startFromUrlField(second));
        QVERIFY2(waitForStatus(second, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QCOMPARE(findRow(second).filename, QStringLiteral("clip (1).mp4"));
        QCOMPARE(mediaInDownloads(), (QStringList{QStringLiteral("clip (1).mp4"), QStringLiteral("clip.mp4")}));
        QCOMPARE(QFileInfo(firstFile.filePath()).lastModified(), firstWritten);
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("direct-link-clip-again"));
    }

    void aCutFileFailsWithRetryAndLandsNowhere() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString url = m_server.baseUrl() + QStringLiteral("/cut-bytes/road/clip.mp4");
        ROAD_STEP(startFromUrlField(url));
        QVERIFY2(waitForStatus(url, {QStringLiteral("failed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(findRow(url).errorMessage.contains(QStringLiteral("damaged")), qPrintable(describe(rows())));
        QVERIFY2(mediaInDownloads().isEmpty(), qPrintable(mediaInDownloads().join(u',')));
        // The list follows the row a moment later: its button turns to Retry.
        const QImage whenFailed = windowPicture();
        QVERIFY(QTest::qWaitFor([&] { return windowPicture() != whenFailed && screenSettled(); }, roadBound(15000)));
        saveShot(QStringLiteral("cut-file-failed"));
    }
};

KORVEL_TEST_CLASS(DirectLinkRoadTest);

#include "tst_direct_link_road.moc"
