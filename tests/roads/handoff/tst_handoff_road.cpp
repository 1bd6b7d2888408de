#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QJsonObject>

#include <httplib.h>
#include <mutex>
#include <sys/stat.h>

using namespace korvel::test;

// The companion browser leaves a direct file's request in the inbox of the
// app's support folder and opens korvel://download?id=<id>. A running app
// takes the link from the second launch; a closed one takes it at its start.
// Either way the file becomes exactly one row that completes against the
// local server, the request is answered "accepted" / "queue_created" and
// its claim is gone; a repeated link or a restart adds nothing. The
// browser's cookie for the file's host and path goes with the file, and a
// browser POST is sent once, its body as the browser had it; a bracket bomb
// is refused and leaves the app up.
class HandoffRoadTest : public RoadFixture {
    Q_OBJECT

    double m_clipSeconds = 0;
    // What the session route was sent, by request.
    std::mutex m_seenLock;
    QStringList m_cookiesSeen;
    QList<QByteArray> m_bodiesSeen;

    QString clipUrl(const QString& road) const {
        return m_server.baseUrl() + QStringLiteral("/handoff/%1/clip.mp4").arg(road);
    }
    QString inbox() const { return m_home->supportFolder() + QStringLiteral("/inbox"); }
    static QString link(const QString& id) {
        return qEnvironmentVariable("KORVEL_ROAD_SCHEME", QStringLiteral("korvel")) +
               QStringLiteral("://download?id=") + id;
    }
    // As the companion writes it: a private inbox, the request in one go.
    bool leaveRequest(const QString& id, const QString& url, const QJsonObject& extra = {}) const {
        if (m_home->supportFolder().isEmpty())
            return false;
        ::mkdir(QFile::encodeName(inbox()).constData(), 0700);
        QFile file(inbox() + u'/' + id + QStringLiteral(".json"));
        const QJsonObject request{{QStringLiteral("kind"), QStringLiteral("file")},
                                  {QStringLiteral("url"), url},
                                  {QStringLiteral("pageUrl"), m_server.baseUrl() + QStringLiteral("/watch")},
                                  {QStringLiteral("title"), QStringLiteral("Handed clip")}};
        QJsonObject whole = request;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            whole.insert(it.key(), it.value());
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(whole).toJson()) > 0;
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
        QFile made(m_work.filePath(QStringLiteral("clip.mp4")));
        QVERIFY(made.open(QIODevice::ReadOnly));
        const auto clip = std::make_shared<const std::string>(made.readAll().toStdString());
        // The file only comes with the browser's session cookie.
        m_server.server().Get("/session/clip.mp4", [this, clip](const httplib::Request& request,
                                                                 httplib::Response& response) {
            const QString cookie = QString::fromStdString(request.get_header_value("Cookie"));
            {
                const std::lock_guard lock(m_seenLock);
                m_cookiesSeen << cookie;
            }
            if (cookie != QLatin1String("s=1")) {
                response.status = 403;
                return;
            }
            clampRangesToBody(request, clip->size());
            response.set_content(*clip, "video/mp4");
        });
        m_server.server().Post("/posted/clip.mp4", [this, clip](const httplib::Request& request,
                                                                httplib::Response& response) {
            {
                const std::lock_guard lock(m_seenLock);
                m_bodiesSeen << QByteArray::fromStdString(request.body);
            }
            response.set_content(*clip, "video/mp4");
        });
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

    // Of the browser's cookies only the one for this host and path goes
    // with the file.
    void theBrowsersCookieGoesWithTheFile() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString id = QStringLiteral("road-session-0001");
        const QString url = m_server.baseUrl() + QStringLiteral("/session/clip.mp4");
        const QString host = QUrl(url).host();
        const auto cookie = [&](const char* name, const char* value, const QString& domain, const char* path) {
            return QJsonObject{{QStringLiteral("name"), QLatin1String(name)},
                               {QStringLiteral("value"), QLatin1String(value)},
                               {QStringLiteral("domain"), domain},
                               {QStringLiteral("path"), QLatin1String(path)}};
        };
        const QJsonArray cookies{cookie("s", "1", host, "/session"), cookie("p", "2", host, "/sessionx"),
                                 cookie("o", "3", QStringLiteral("other.test"), "/")};
        QVERIFY(leaveRequest(id, url, {{QStringLiteral("cookies"), cookies}}));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        ROAD_STEP(expectOneLandedRow(id, url));
        const std::lock_guard lock(m_seenLock);
        QVERIFY(!m_cookiesSeen.isEmpty());
        for (const QString& seen : std::as_const(m_cookiesSeen))
            QCOMPARE(seen, QStringLiteral("s=1"));
    }

    void aBrowserPostIsSentOnce() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString id = QStringLiteral("road-posted-0001");
        const QString url = m_server.baseUrl() + QStringLiteral("/posted/clip.mp4");
        const QJsonObject post{{QStringLiteral("method"), QStringLiteral("POST")},
                               {QStringLiteral("bodyBase64"), QString::fromLatin1(QByteArray("a=b&c=d").toBase64())}};
        QVERIFY(leaveRequest(id, url, {{QStringLiteral("sensitiveRequest"), post}}));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        ROAD_STEP(expectOneLandedRow(id, url));
        const std::lock_guard lock(m_seenLock);
        QCOMPARE(m_bodiesSeen, QList<QByteArray>{"a=b&c=d"});
    }

    // A request of nothing but 4 MiB of opening brackets is refused in its
    // answer, its claim goes, and the app stays up with no row.
    void aBracketBombIsRefused() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString id = QStringLiteral("road-bomb-00001");
        ::mkdir(QFile::encodeName(inbox()).constData(), 0700);
        QFile bomb(inbox() + u'/' + id + QStringLiteral(".json"));
        QVERIFY(bomb.open(QIODevice::WriteOnly));
        QCOMPARE(bomb.write(QByteArray(4 * 1024 * 1024, '[')), qint64(4 * 1024 * 1024));
        bomb.close();
        const int before = rows().size();
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        const QByteArray refused =
            QByteArray("{\"v\":1,\"id\":\"") + id.toLatin1() + "\",\"status\":\"rejected\",\"code\":\"payload_read_failed\"}";
        QVERIFY2(QTest::qWaitFor([&] { return answerOf(id) == refused; }, roadBound(30000)), answerOf(id).constData());
        QVERIFY(!QFile::exists(inbox() + u'/' + id + QStringLiteral(".claimed")));
        QVERIFY(m_app->running());
        QCOMPARE(rows().size(), before);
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
