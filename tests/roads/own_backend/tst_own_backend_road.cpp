#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <utility>

using namespace korvel::test;

namespace {

// One request the stub received.
struct Received {
    QString method;
    QString path;
    QJsonObject body;
};

// The maker's API as the app meets it, on 127.0.0.1 over TLS with a CA of
// the road's own: the device registers, the flags are what the road serves
// (or the service is down), and every other call answers an empty success.
class BackendStub final {
public:
    explicit BackendStub(const QString& folder)
        : m_certificate(TestCertificate::create(folder))
        , m_server(m_certificate) {
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        m_server.server().Get("/api/v1/.*", handle);
        m_server.server().Post("/api/v1/.*", handle);
        m_server.server().Put("/api/v1/.*", handle);
        m_server.server().Delete("/api/v1/.*", handle);
        m_server.start();
    }
    ~BackendStub() { holdRemoteConfig(false); }

    // The variables that point a start of the app at the stub.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_BACKEND_ORIGIN"), m_server.baseUrl());
        environment.insert(QStringLiteral("KORVEL_BACKEND_CA"), m_certificate.certificatePath);
        return environment;
    }
    // The enabled flags the next flag requests are answered with; none: the
    // flag service is down (503).
    void serveFlags(std::optional<QStringList> enabled) {
        std::lock_guard lock(m_mutex);
        m_flags = std::move(enabled);
    }
    // The remote configuration the next requests are answered with; none:
    // that service is down (503).
    void serveRemoteConfig(std::optional<QJsonArray> values) {
        std::lock_guard lock(m_mutex);
        m_remoteConfig = std::move(values);
    }
    // While held, a request for the remote configuration waits for its
    // answer until the hold is let go.
    void holdRemoteConfig(bool held) {
        {
            std::lock_guard lock(m_mutex);
            m_remoteConfigHeld = held;
        }
        m_released.notify_all();
    }
    QList<Received> received(const QString& path) const {
        std::lock_guard lock(m_mutex);
        QList<Received> matching;
        for (const Received& request : m_received)
            if (request.path == path)
                matching.append(request);
        return matching;
    }
    // Every usage event posted so far whose type is `type`, its data parsed.
    QList<QJsonObject> events(const QString& type) const {
        QList<QJsonObject> found;
        for (const Received& post : received(QStringLiteral("/api/v1/analytics/events"))) {
            for (const QJsonValue event : post.body.value(QStringLiteral("events")).toArray()) {
                if (event[QStringLiteral("event_type")].toString() == type)
                    found.append(
                        QJsonDocument::fromJson(event[QStringLiteral("event_data")].toString().toUtf8())
                            .object());
            }
        }
        return found;
    }
    // What arrived, one line a request, for failure messages.
    QString summary() const {
        std::lock_guard lock(m_mutex);
        QStringList lines;
        for (const Received& request : m_received)
            lines.append(request.method + QLatin1Char(' ') + request.path);
        return lines.join(QLatin1Char('\n'));
    }

private:
    static void reply(httplib::Response& response, int status, const QJsonObject& body) {
        response.status = status;
        response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                             "application/json");
    }
    static QJsonObject success(const QJsonValue& data) {
        return {{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    }

    static void replyDown(httplib::Response& response) {
        reply(response, 503,
              {{QStringLiteral("success"), false},
               {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("UNAVAILABLE")},
                                                    {QStringLiteral("message"), QStringLiteral("down")}}}});
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        const QString path = QString::fromStdString(request.path);
        std::optional<QStringList> flags;
        std::optional<QJsonArray> remoteConfig;
        {
            std::unique_lock lock(m_mutex);
            m_received.append({QString::fromStdString(request.method), path,
                               QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object()});
            flags = m_flags;
            remoteConfig = m_remoteConfig;
            if (path == QLatin1String("/api/v1/config/remote"))
                m_released.wait(lock, [this] { return !m_remoteConfigHeld; });
        }
        if (path == QLatin1String("/api/v1/devices/register")) {
            reply(response, 200,
                  success(QJsonObject{{QStringLiteral("api_key"), QStringLiteral("road-api-key")},
                                      {QStringLiteral("device_id"), QStringLiteral("road-device")},
                                      {QStringLiteral("is_new"), true}}));
        } else if (path == QLatin1String("/api/v1/config/flags")) {
            if (!flags) {
                replyDown(response);
                return;
            }
            QJsonArray list;
            for (const QString& key : *flags)
                list.append(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("enabled"), true}});
            reply(response, 200, success(list));
        } else if (path == QLatin1String("/api/v1/config/remote")) {
            if (remoteConfig)
                reply(response, 200, success(*remoteConfig));
            else
                replyDown(response);
        } else if (path == QLatin1String("/api/v1/announcements")) {
            reply(response, 200, success(QJsonArray()));
        } else {
            reply(response, 200, success(QJsonValue::Null));
        }
    }

    TestCertificate m_certificate;
    LocalHttpServer m_server;
    mutable std::mutex m_mutex;
    QList<Received> m_received;
    std::optional<QStringList> m_flags = QStringList();
    std::optional<QJsonArray> m_remoteConfig = QJsonArray();
    bool m_remoteConfigHeld = false;
    std::condition_variable m_released;
};

} // namespace

class OwnBackendRoadTest : public RoadFixture {
    Q_OBJECT

    // A dialog's backdrop dims the side bar's edge; the sign-in dialog,
    // wider than the window's middle, leaves only that edge to show it.
    bool backdropShowing() const {
        const QImage picture = windowPicture();
        return !picture.isNull() && qGray(picture.pixel(20, picture.height() - 230)) < 200;
    }
    // The sign-in explanation's Continue: the last button at the bottom right
    // of the dialog, the bright box over the dimmed window's middle. A toast
    // may be bright beside it, so the dialog is the largest bright area
    // reached from the middle row, its texts' glyphs holes in it.
    QPoint rationaleContinue() const {
        const QImage picture = windowPicture().convertToFormat(QImage::Format_RGB32);
        const auto bright = [&picture](QPoint at) {
            return picture.rect().contains(at) && qGray(picture.pixel(at)) > 230;
        };
        QList<bool> seen(qsizetype(picture.width()) * picture.height(), false);
        const auto mark = [&](QPoint at) {
            bool& was = seen[qsizetype(at.y()) * picture.width() + at.x()];
            return !std::exchange(was, true);
        };
        QRect dialog;
        qsizetype dialogArea = 0;
        const int middle = picture.height() / 2;
        for (int x = 0; x < picture.width(); ++x) {
            if (!bright({x, middle}) || !mark({x, middle}))
                continue;
            QRect area;
            qsizetype count = 0;
            QList<QPoint> next{{x, middle}};
            while (!next.isEmpty()) {
                const QPoint at = next.takeLast();
                area |= QRect(at, QSize(1, 1));
                ++count;
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                    if (bright(at + step) && mark(at + step))
                        next.append(at + step);
            }
            if (count > dialogArea) {
                dialog = area;
                dialogArea = count;
            }
        }
        return dialog.bottomRight() - QPoint(90, 44);
    }

    std::unique_ptr<BackendStub> m_backend;

    // Starts the app against the stub and waits until it has asked for the
    // flags `requestsBefore` + 1 times.
    void startAgainstTheStub() {
        const qsizetype before = m_backend->received(QStringLiteral("/api/v1/config/flags")).size();
        ROAD_STEP(startApp({}, m_backend->environment()));
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return m_backend->received(QStringLiteral("/api/v1/config/flags")).size() > before; },
                roadBound(30000)),
            qPrintable(QStringLiteral("the app never asked the stub for its flags; it received:\n") +
                       m_backend->summary()));
    }
    // A switch as the app keeps it: the tools' own in their settings file,
    // the engine's among the preferences; none while it was never stored.
    std::optional<bool> storedSwitch(const QString& key) const {
        const QSettings tools(toolSettingsFile(), QSettings::IniFormat);
        if (tools.contains(key))
            return tools.value(key).toString() == QLatin1String("true");
        const QJsonValue value = storedValues().value(key);
        return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
    }
    QString toolSettingsFile() const {
        return QDir(m_home->supportFolder()).filePath(QStringLiteral("tools.ini"));
    }
    // The stored value of `key` has become `on` (absent reads as off).
    bool waitForStored(const QString& key, bool on) {
        return QTest::qWaitFor([&] { return storedSwitch(key).value_or(false) == on; }, roadBound(15000));
    }
    QString storedText() const {
        QFile tools(toolSettingsFile());
        const QByteArray toolText = tools.open(QIODevice::ReadOnly) ? tools.readAll() : QByteArray();
        return QString::fromUtf8(toolText + QJsonDocument(storedValues()).toJson());
    }

    // An extractor of the road's own among yt-dlp's plug-ins in the person's
    // configuration folder, for Bilibili's video pages: the analysis gets
    // the page's metadata, as a sign-in wall lets it through, and the
    // download is refused as a site refuses a visitor who is not signed in.
    void installSignInWallExtractor() const {
        const QString folder = QDir(m_home->root())
                                   .filePath(QStringLiteral(".config/yt-dlp/plugins/road-sign-in/yt_dlp_plugins/extractor"));
        QVERIFY(QDir().mkpath(folder));
        QFile module(QDir(folder).filePath(QStringLiteral("road_sign_in_wall.py")));
        QVERIFY(module.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray source = R"(from yt_dlp.extractor.common import InfoExtractor


class RoadSignInWallIE(InfoExtractor):
    _VALID_URL = r'https?://(?:www\.)?bilibili\.com/video/(?P<id>BVroad\w*)'

    def _real_extract(self, url):
        video_id = self._match_id(url)
        if not self.get_param('simulate'):
            self.raise_login_required('Login required: sign in to watch this clip', method='cookies')
        return {'id': video_id, 'title': 'A clip behind a sign-in', 'duration': 5, 'formats': [{
            'format_id': 'road', 'url': 'http://127.0.0.1:9/road-sign-in.mp4', 'ext': 'mp4',
            'vcodec': 'avc1.42001E', 'acodec': 'mp4a.40.2', 'width': 320, 'height': 240, 'tbr': 300}]}
)";
        QVERIFY(module.write(source) == source.size());
    }
    qsizetype remoteConfigRequests() const {
        return m_backend->received(QStringLiteral("/api/v1/config/remote")).size();
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_server.start();
        m_backend = std::make_unique<BackendStub>(m_work.path());
    }
    void cleanup() {
        m_backend->holdRemoteConfig(false);
        m_backend->serveRemoteConfig(QJsonArray());
        finishRoad();
        stopApp();
    }

    // A switch served before the app starts is applied at that start and
    // stored; turned off at the next start, off is stored; and a start whose
    // flag service is down keeps what the last switch gave.
    void aRemoteSwitchHoldsAtTheNextStart() {
        const QStringList switches{QStringLiteral("engine_native_signature_off"),
                                   QStringLiteral("engine_startup_interruption_requeue_off")};
        ROAD_STEP(useSeasonedHome());
        for (const QString& key : switches)
            QVERIFY2(!storedSwitch(key).value_or(false), qPrintable(key));

        m_backend->serveFlags(switches);
        ROAD_STEP(startAgainstTheStub());
        for (const QString& key : switches)
            QVERIFY2(waitForStored(key, true),
                     qPrintable(key + QStringLiteral(" not stored on:\n") + storedText()));
        saveShot(QStringLiteral("backend-switches-on"));
        ROAD_STEP(stopApp());

        m_backend->serveFlags(QStringList());
        ROAD_STEP(startAgainstTheStub());
        for (const QString& key : switches)
            QVERIFY2(waitForStored(key, false),
                     qPrintable(key + QStringLiteral(" not stored off:\n") + storedText()));
        ROAD_STEP(stopApp());

        m_backend->serveFlags(std::nullopt);
        ROAD_STEP(startAgainstTheStub());
        ROAD_STEP(waitForHomeScreen());
        saveShot(QStringLiteral("backend-flags-down"));
        for (const QString& key : switches)
            QVERIFY2(storedSwitch(key) == false, qPrintable(key + QStringLiteral(":\n") + storedText()));
        m_backend->serveFlags(QStringList());
    }

    // A download refused for want of a sign-in asks the person to sign in;
    // once they go on, the remote configuration, stale since the start-up's
    // fetch failed, is fetched again and stored before the site's sign-in
    // page opens, and the page waits for it.
    void theSignInRefreshesAStaleRemoteConfiguration() {
        const QString link = QStringLiteral("https://www.bilibili.com/video/BVroadSignIn1");
        const QString cacheKey = QStringLiteral("remote_config_cache_v1");
        const QString fetchedAtKey = QStringLiteral("remote_config_fetched_at_v1");
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(installSignInWallExtractor());
        m_backend->serveRemoteConfig(std::nullopt);
        ROAD_STEP(startAgainstTheStub());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY2(QTest::qWaitFor([&] { return remoteConfigRequests() > 0; }, roadBound(30000)),
                 qPrintable(QStringLiteral("the start-up never asked for the remote configuration:\n") +
                            m_backend->summary()));
        QVERIFY2(!storedValues().contains(fetchedAtKey), qPrintable(QString::fromUtf8(QJsonDocument(storedValues()).toJson())));
        const qsizetype atStart = remoteConfigRequests();
        m_backend->serveRemoteConfig(QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("road_sign_in_refresh")},
                                                            {QStringLiteral("value"), QStringLiteral("fresh")},
                                                            {QStringLiteral("value_type"), QStringLiteral("string")}}});
        m_backend->holdRemoteConfig(true);

        ROAD_STEP(startFromUrlField(link));
        QVERIFY(waitForStatus(link, {QStringLiteral("failed")}, roadBound(120000)));
        // The explanation comes first, and nothing was fetched for it.
        QVERIFY2(QTest::qWaitFor([&] { return backdropShowing() && screenSettled(); }, roadBound(30000)),
                 "no sign-in explanation came after the refused download");
        saveShot(QStringLiteral("sign-in-explained"));
        QCOMPARE(remoteConfigRequests(), atStart);

        QVERIFY2(clickAndSettle(rationaleContinue()), "Continue changed nothing");
        QVERIFY2(QTest::qWaitFor([&] { return remoteConfigRequests() > atStart; }, roadBound(30000)),
                 qPrintable(QStringLiteral("going on fetched no remote configuration:\n") + m_backend->summary()));
        // While the answer is held, the explanation is gone and no sign-in page is up.
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("sign-in-waits-for-the-configuration"));
        QVERIFY2(!backdropShowing(), "a dialog is up before the remote configuration came");

        m_backend->holdRemoteConfig(false);
        QVERIFY2(QTest::qWaitFor([&] { return backdropShowing() && screenSettled(); }, roadBound(60000)),
                 "no sign-in dialog came once the remote configuration was in");
        saveShot(QStringLiteral("sign-in-dialog"));
        QVERIFY2(QTest::qWaitFor([&] {
                     return storedValues().value(cacheKey).toString().contains(QLatin1String("road_sign_in_refresh")) &&
                            storedValues().contains(fetchedAtKey);
                 }, roadBound(15000)),
                 qPrintable(QString::fromUtf8(QJsonDocument(storedValues()).toJson())));
        QCOMPARE(remoteConfigRequests(), atStart + 1);
    }

    // A YouTube link analysed offline: the attempt fails, and its outcome
    // reaches the usage endpoint with the attempt's fields.
    void aYouTubeAttemptReportsItsOutcome() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startAgainstTheStub());
        ROAD_STEP(waitForHomeScreen());
        // The link's analysis fails before any download row is written, so
        // what the road waits on is the event itself.
        ROAD_STEP(pasteIntoUrlField(QStringLiteral("https://www.youtube.com/watch?v=roadAttempt")));
        m_display->key(QStringLiteral("Return"));
        // The usage events go out a while after the first one is queued: a
        // minute, five seconds in the road's build.
        const QString type = QStringLiteral("youtube_attempt_outcome");
        QVERIFY2(
            QTest::qWaitFor([&] { return !m_backend->events(type).isEmpty(); }, roadBound(150000)),
            qPrintable(QStringLiteral("no attempt outcome; the stub received:\n") + m_backend->summary()));
        saveShot(QStringLiteral("backend-youtube-attempt"));
        const QJsonObject outcome = m_backend->events(type).constFirst();
        const QString described = QString::fromUtf8(QJsonDocument(outcome).toJson());
        qInfo("the attempt's outcome: %s", qPrintable(described));
        QVERIFY2(outcome.value(QStringLiteral("success")) == QJsonValue(false), qPrintable(described));
        for (const char* field :
             {"attempt_index", "auth_mode", "clients", "policy_revision", "policy_source", "execution_key",
              "transport", "duration_ms", "error_code", "analysis", "client_ts_ms", "app_version"})
            QVERIFY2(outcome.contains(QLatin1String(field)), qPrintable(QLatin1String(field) + described));
        QVERIFY2(outcome.value(QStringLiteral("duration_ms")).toDouble(-1) >= 0, qPrintable(described));
        // The device registered with the stub before it sent them.
        QVERIFY(!m_backend->received(QStringLiteral("/api/v1/devices/register")).isEmpty());
    }
};

KORVEL_TEST_CLASS(OwnBackendRoadTest);
#include "tst_own_backend_road.moc"
