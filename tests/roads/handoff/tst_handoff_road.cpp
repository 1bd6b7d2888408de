#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace korvel::test;

// The companion browser leaves a direct file's request in the inbox of the
// app's support folder and opens korvel://download?id=<id>. A running app
// takes the link from the second launch; a closed one takes it at its start.
// Either way the file becomes exactly one row that completes against the
// local server, the request is answered "accepted" / "queue_created" and
// its claim is gone; a repeated link or a restart adds nothing.
class HandoffRoadTest : public RoadFixture {
    Q_OBJECT

    double m_clipSeconds = 0;

    QString clipUrl(const QString& road) const {
        return m_server.baseUrl() + QStringLiteral("/handoff/%1/clip.mp4").arg(road);
    }
    QString inbox() const { return m_home->supportFolder() + QStringLiteral("/inbox"); }
    static QString link(const QString& id) {
        return qEnvironmentVariable("KORVEL_ROAD_SCHEME", QStringLiteral("korvel")) +
               QStringLiteral("://download?id=") + id;
    }
    // As the companion writes it: a private inbox, the request in one go.
    bool leaveRequest(const QString& id, const QString& url) const {
        if (m_home->supportFolder().isEmpty())
            return false;
        ::mkdir(QFile::encodeName(inbox()).constData(), 0700);
        QFile file(inbox() + u'/' + id + QStringLiteral(".json"));
        const QJsonObject request{{QStringLiteral("kind"), QStringLiteral("file")},
                                  {QStringLiteral("url"), url},
                                  {QStringLiteral("pageUrl"), m_server.baseUrl() + QStringLiteral("/watch")},
                                  {QStringLiteral("title"), QStringLiteral("Handed clip")}};
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(request).toJson()) > 0;
    }
    QByteArray answerOf(const QString& id) const {
        QFile file(inbox() + u'/' + id + QStringLiteral(".ack.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray accepted(const QString& id) {
        return QByteArray("{\"v\":1,\"id\":\"") + id.toLatin1() + "\",\"status\":\"accepted\",\"code\":\"queue_created\"}";
    }
    int rowsFor(const QString& url) const {
        int count = 0;
        for (const DownloadRow& row : rows())
            count += row.url == url ? 1 : 0;
        return count;
    }
    void expectOneLandedRow(const QString& id, const QString& url) {
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(!completedFile(url, m_clipSeconds).isEmpty(), qPrintable(describe(rows())));
        QCOMPARE(answerOf(id), accepted(id));
        QVERIFY(!QFile::exists(inbox() + u'/' + id + QStringLiteral(".claimed")));
        QVERIFY(!QFile::exists(inbox() + u'/' + id + QStringLiteral(".json")));
        QCOMPARE(rowsFor(url), 1);
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/handoff/([a-z]+)/clip.mp4", 3);
        QVERIFY2(m_clipSeconds > 0, "ffmpeg could not make the clip");
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aHandOverWhileRunningBecomesOneRow() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString id = QStringLiteral("road-running-0001");
        const QString url = clipUrl(QStringLiteral("running"));
        QVERIFY(leaveRequest(id, url));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        ROAD_STEP(expectOneLandedRow(id, url));
        // The companion opens the link once more: nothing is left to take.
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        QTest::qWait(2000);
        QCOMPARE(rowsFor(url), 1);
        QVERIFY(m_app->running());
    }

    void aHandOverStartsTheAppAndSurvivesARestart() {
        ROAD_STEP(useSeasonedHome());
        const QString id = QStringLiteral("road-restart-0001");
        const QString url = clipUrl(QStringLiteral("restart"));
        QVERIFY(leaveRequest(id, url));
        ROAD_STEP(startApp({link(id)}));
        ROAD_STEP(expectOneLandedRow(id, url));
        ROAD_STEP(stopApp());
        ROAD_STEP(startApp());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(30000)));
        QCOMPARE(rowsFor(url), 1);
        QCOMPARE(answerOf(id), accepted(id));
    }
};

KORVEL_TEST_CLASS(HandoffRoadTest);

#include "tst_handoff_road.moc"
