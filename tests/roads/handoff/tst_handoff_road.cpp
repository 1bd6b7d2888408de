#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QUrl>
#include <QJsonObject>

#include <httplib.h>
#include <csignal>
#include <mutex>
#include <sys/stat.h>

using namespace korvel::test;

// The companion browser leaves a direct file's request, a V2 envelope of a
// download intent or an older companion's flat request in the inbox of the app's support folder and opens
// korvel://download?id=<id>. A running app takes the link from the second
// launch; a closed one takes it at its start. Either way the request
// becomes exactly one row that completes against the local server, the
// request is answered "accepted" / "queue_created" and its claim is gone; a
// repeated link, the same intent under a new id, or a restart (after a
// kill -9 too) adds nothing. The browser's cookie for the file's host and
// path goes with the file, and a browser POST is sent once, its body as the
// browser had it; a bracket bomb is refused and leaves the app up.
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
    // The app answers a request and then lets its claim go, so the claim
    // may still be there for a moment after the answer shows.
    bool claimGone(const QString& id) const {
        return QTest::qWaitFor([&] { return !QFile::exists(inbox() + u'/' + id + QStringLiteral(".claimed")); },
                               roadBound(15000));
    }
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
    // A V2 request: the intent of a direct file in video mode, as the
    // companion's analysis of a page would give it.
    bool leaveEnvelope(const QString& id, const QString& intentId, const QString& url) const {
        if (m_home->supportFolder().isEmpty())
            return false;
        ::mkdir(QFile::encodeName(inbox()).constData(), 0700);
        const QString n = intentId.mid(QStringLiteral("intent_").size());
        const QJsonObject selection{{QStringLiteral("mode"), QStringLiteral("video")},
                                    {QStringLiteral("videoOptionId"), QStringLiteral("opt_") + n},
                                    {QStringLiteral("audioOptionIds"), QJsonArray()},
                                    {QStringLiteral("container"), QStringLiteral("mp4")},
                                    {QStringLiteral("operation"), QStringLiteral("remux")},
                                    {QStringLiteral("trim"), QJsonValue::Null}};
        const QJsonObject compatibility{
            {QStringLiteral("recipeSchema"), 1},
            {QStringLiteral("analyzerId"), QStringLiteral("page-analyzer")},
            {QStringLiteral("analyzerVersion"), QStringLiteral("1.2.0")},
            {QStringLiteral("requiredDownloaderCapabilities"),
             QJsonArray{QStringLiteral("direct-download-v1"), QStringLiteral("stream-copy-v1")}}};
        const QJsonObject intent{{QStringLiteral("schemaVersion"), 1},
                                 {QStringLiteral("type"), QStringLiteral("DownloadIntent")},
                                 {QStringLiteral("intentId"), intentId},
                                 {QStringLiteral("analysisId"), QStringLiteral("analysis_") + n},
                                 {QStringLiteral("candidateId"), QStringLiteral("candidate_") + n},
                                 {QStringLiteral("userGestureId"), QStringLiteral("gesture_") + n},
                                 {QStringLiteral("catalogRevision"), 1},
                                 {QStringLiteral("selection"), selection},
                                 {QStringLiteral("recipeCompatibility"), compatibility}};
        const QJsonObject recipe{{QStringLiteral("kind"), QStringLiteral("direct")},
                                 {QStringLiteral("sourceUrl"), url},
                                 {QStringLiteral("mimeType"), QStringLiteral("video/mp4")},
                                 {QStringLiteral("title"), QStringLiteral("Handed intent")}};
        const QJsonObject request{{QStringLiteral("v"), 2},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("intent"), intent},
                                  {QStringLiteral("recipe"), recipe}};
        QFile file(inbox() + u'/' + id + QStringLiteral(".json"));
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(request).toJson()) > 0;
    }
    // The answer once it is there; empty when none came within the bound.
    QByteArray awaitAnswer(const QString& id) const {
        const bool came = QTest::qWaitFor([&] { return !answerOf(id).isEmpty(); }, roadBound(30000));
        return came ? answerOf(id) : QByteArray();
    }
    static QByteArray answer(const QString& id, const char* status, const char* code) {
        return QByteArray("{\"v\":1,\"id\":\"") + id.toLatin1() + "\",\"status\":\"" + status + "\",\"code\":\"" +
               code + "\"}";
    }
    // Links are taken in the order they come: once a link for a request that
    // is not there has been looked for, every link before it was handled.
    void waitUntilLinksBeforeAreTaken(const QString& probe) {
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(probe)}), 0);
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral("inbox file missing or busy for ") + probe)),
                 qPrintable(appLog().right(2000)));
    }
    QByteArray answerOf(const QString& id) const {
        QFile file(inbox() + u'/' + id + QStringLiteral(".ack.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray accepted(const QString& id) { return answer(id, "accepted", "queue_created"); }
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
        QVERIFY2(claimGone(id), "the claim stayed");
        QVERIFY(!QFile::exists(inbox() + u'/' + id + QStringLiteral(".json")));
        QCOMPARE(rowsFor(url), 1);
    }

    // The rail's Browser, in the main window at the size it opens with (1152x720).
    static constexpr QPoint railBrowser{100, 234};

    // The companion's icon: the blue of its gradient.
    static bool productBlue(QRgb pixel) {
        return qRed(pixel) < 120 && qGreen(pixel) > 80 && qGreen(pixel) < 170 && qBlue(pixel) > 230;
    }
    static int productIconPixels(const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += productBlue(picture.pixel(x, y)) ? 1 : 0;
        return count;
    }
    static QRect productIconBounds(const QImage& picture) {
        QRect bounds;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (productBlue(picture.pixel(x, y)))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }
    static int darkPixels(const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += qGray(picture.pixel(x, y)) < 90 ? 1 : 0;
        return count;
    }
    // Korvel's accent, a deep red, as a filled or outlined button draws it.
    static int accentPixels(const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                count += qRed(pixel) > 110 && qGreen(pixel) < 40 && qBlue(pixel) < 60 ? 1 : 0;
            }
        return count;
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
        ROAD_STEP(waitUntilLinksBeforeAreTaken(QStringLiteral("road-running-probe")));
        QCOMPARE(rowsFor(url), 1);
        QVERIFY(m_app->running());
    }

    // A V2 intent becomes one row that lands; the same intent handed over
    // again under a new id finds that row and adds none.
    void aV2HandOverBecomesOneRow() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString id = QStringLiteral("road-envelope-0001");
        const QString intentId = QStringLiteral("intent_00000000000000000000e001");
        const QString url = clipUrl(QStringLiteral("envelope"));
        QVERIFY(leaveEnvelope(id, intentId, url));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        ROAD_STEP(expectOneLandedRow(id, url));
        const QString again = QStringLiteral("road-envelope-0002");
        QVERIFY(leaveEnvelope(again, intentId, url));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(again)}), 0);
        QCOMPARE(awaitAnswer(again), answer(again, "accepted", "already_queued"));
        QVERIFY2(claimGone(again), "the claim stayed");
        QCOMPARE(rowsFor(url), 1);
    }

    // The app is killed once the intent's row exists, before it could tell
    // the companion; the companion hands the intent over again after the
    // restart and hears of the row it made.
    void aKillAfterTheClaimLeavesOneRow() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString id = QStringLiteral("road-killed-0001");
        const QString intentId = QStringLiteral("intent_00000000000000000000e002");
        const QString url = clipUrl(QStringLiteral("killed"));
        QVERIFY(leaveEnvelope(id, intentId, url));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        QVERIFY2(waitForRows([&](const QList<DownloadRow>&) { return rowsFor(url) == 1; }, roadBound(30000)),
                 qPrintable(describe(rows())));
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp());
        const QString again = QStringLiteral("road-killed-0002");
        QVERIFY(leaveEnvelope(again, intentId, url));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(again)}), 0);
        QCOMPARE(awaitAnswer(again), answer(again, "accepted", "already_queued"));
        QCOMPARE(rowsFor(url), 1);
    }

    // A flat request of an older companion is answered as extraction
    // started, and its URL is extracted and lands as one row.
    void aFlatRequestIsExtractedAndLands() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        const QString id = QStringLiteral("road-flat-0001");
        const QString url = clipUrl(QStringLiteral("flat"));
        QVERIFY(leaveRequest(id, url, {{QStringLiteral("kind"), QStringLiteral("page")}}));
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {link(id)}), 0);
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(!completedFile(url, m_clipSeconds).isEmpty(), qPrintable(describe(rows())));
        QCOMPARE(answerOf(id), answer(id, "processing", "extraction_started"));
        QVERIFY2(claimGone(id), "the claim stayed");
        QCOMPARE(rowsFor(url), 1);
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
    // answer, its claim goes, and the app stays up with no row; so does a
    // companion update request after it.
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
        const QByteArray refused = answer(id, "rejected", "payload_read_failed");
        QVERIFY2(QTest::qWaitFor([&] { return answerOf(id) == refused; }, roadBound(30000)), answerOf(id).constData());
        QVERIFY2(claimGone(id), "the claim stayed");
        QVERIFY(m_app->running());
        QCOMPARE(rows().size(), before);

        // Then the companion asks for its update: on Linux nothing is fetched
        // or installed, the claim goes, and the app stays up.
        const QString update = QStringLiteral("road-update-0001");
        QFile request(inbox() + u'/' + update + QStringLiteral(".json"));
        QVERIFY(request.open(QIODevice::WriteOnly));
        request.write(R"({"v":3,"id":"road-update-0001","kind":"browserUpdate","version":"1.4.0","releaseSequence":41})");
        request.close();
        const QString updateLink = qEnvironmentVariable("KORVEL_ROAD_SCHEME", QStringLiteral("korvel")) +
                                   QStringLiteral("://browser-update?id=") + update;
        QCOMPARE(launchOnce(*m_home, *m_display, m_bus->address(), m_catalog, {updateLink}), 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !QFile::exists(inbox() + u'/' + update + QStringLiteral(".json")) &&
                       !QFile::exists(inbox() + u'/' + update + QStringLiteral(".claimed"));
            },
            roadBound(30000)));
        QVERIFY(m_app->running());
        QCOMPARE(rows().size(), before);
        QVERIFY(answerOf(update).isEmpty());
    }

    // Under the companion browser experience the rail's Browser shows that
    // browser's launcher: its card with the product icon and, on Linux, the
    // unsupported message with no button to press.
    void theLauncherSaysTheCompanionIsUnsupported() {
        ROAD_STEP(useSeasonedHome());
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_TEST_BROWSER_EXPERIENCE"), QStringLiteral("companion"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(30000)));
        QVERIFY(clickAndSettle(m_app->at(railBrowser.x(), railBrowser.y())));
        // Right of the rail: the page's title bar and the card below it.
        const QRect page(240, 0, 912, 400);
        QVERIFY2(QTest::qWaitFor([&] { return productIconPixels(windowPicture().copy(page)) > 1500; },
                                 roadBound(30000)),
                 "the launcher's product icon never showed");
        saveShot(QStringLiteral("handoff-launcher-unsupported"));
        const QImage shown = windowPicture().copy(page);
        // The card's text: the message beside the icon, dark on the light card.
        const QRect icon = productIconBounds(shown);
        const QRect message(icon.right() + 8, icon.top(), 420, icon.height());
        QVERIFY2(darkPixels(shown.copy(message)) > 150, "no message beside the launcher's icon");
        // No button: nothing in the accent's filled or outlined colour.
        QCOMPARE(accentPixels(shown), 0);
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
