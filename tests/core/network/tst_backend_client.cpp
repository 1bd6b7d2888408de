#include "core/utils/json_fields.h"
#include "core/errors/app_exception.h"
#include "core/network/backend_client.h"
#include "core/network/backend_settings.h"
#include "support/app_log_capture.h"
#include "network_test_doubles.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const char* kJson = "application/json";

void answer(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    res.set_content(body.dump(), kJson);
}

Json refused(const char* code)
{
    return {{"success", false}, {"error", {{"code", code}, {"message", "key refused"}}}};
}

AppException networkError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e;
    } catch (...) {
        return AppException::validation(u"not a network error: "_s + errorText(std::current_exception()));
    }
}

Json passThrough(const Json& data)
{
    return data;
}

} // namespace

class BackendClientTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    TestCertificate m_certificate;
    // Declared before the server, so it outlives the handlers that wait at it.
    TestLatch m_closing;
    std::unique_ptr<LocalHttpServer> m_server;
    std::mutex m_mutex;
    std::vector<httplib::Request> m_requests;
    std::atomic<int> m_registrations{0};
    std::atomic<int> m_keyRefusals{0};
    // A registration is answered only once this many key refusals went out.
    std::atomic<int> m_refusalsBeforeRegistration{0};
    std::atomic<int> m_slowRequests{0};
    std::atomic<bool> m_registrationWorks{true};
    std::shared_ptr<MemoryCredentialStore> m_store;
    std::shared_ptr<RecordingReporter> m_reporter;
    std::shared_ptr<ManualClock> m_clock;
    FixedNetworkMonitor m_monitor;

    void record(const httplib::Request& req)
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(req);
    }
    std::vector<httplib::Request> requestsTo(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        std::vector<httplib::Request> out;
        for (const auto& r : m_requests) {
            if (r.path == path)
                out.push_back(r);
        }
        return out;
    }

    std::unique_ptr<BackendClient> makeClient(const QString& origin, HttpTimeouts timeouts = {}, bool trusted = true)
    {
        BackendEndpoint endpoint;
        endpoint.origin = origin;
        if (trusted)
            endpoint.extraTrusted = QSslCertificate::fromPath(m_certificate.certificatePath);
        endpoint.timeouts = timeouts;
        return clientFor(std::move(endpoint));
    }
    std::unique_ptr<BackendClient> clientFor(BackendEndpoint endpoint)
    {
        DeviceIdentity identity;
        identity.currentFingerprint = []() -> QCoro::Task<std::optional<QString>> { co_return u"fp-now"_s; };
        identity.hashedLegacyFingerprint = [] { return u"fp-old"_s; };
        identity.osVersion = u"6.1"_s;
        identity.appVersion = u"2.3.4"_s;
        identity.brand = u"korvel"_s;
        return std::make_unique<BackendClient>(m_store, m_reporter, &m_monitor, endpoint, identity, m_clock);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_certificate = TestCertificate::create(m_dir.path());
        m_server = std::make_unique<LocalHttpServer>(m_certificate);
        auto& s = m_server->server();
        s.Get("/api/v1/null-data", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            answer(res, 200, {{"success", true}, {"data", nullptr}});
        });
        s.Get("/api/v1/text-true", [](const httplib::Request&, httplib::Response& res) {
            answer(res, 200, {{"success", "true"}, {"data", 1}});
        });
        s.Get("/api/v1/envelope-error", [](const httplib::Request&, httplib::Response& res) {
            answer(res, 200, {{"success", false}, {"error", {{"code", "QUOTA"}, {"message", "Too many"}}}});
        });
        s.Post("/api/v1/envelope-error", [](const httplib::Request&, httplib::Response& res) {
            answer(res, 200, {{"success", false}, {"error", {{"code", "QUOTA"}, {"message", "Too many"}}}});
        });
        s.Get("/api/v1/html", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(std::string(600, 'x'), "text/html");
        });
        s.Get("/api/v1/reason", [](const httplib::Request&, httplib::Response& res) {
            answer(res, 422, {{"success", false}, {"data", {{"reason", "too_long"}}}});
        });
        s.Get("/api/v1/text-body", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        s.Get("/api/v1/broken-json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"success\": tr", kJson);
        });
        // Answers only when the test ends: every client gives up first.
        s.Get("/api/v1/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++m_slowRequests;
            m_closing.wait();
            answer(res, 200, {{"success", true}});
        });
        s.Get("/api/v1/needs-key", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            if (req.get_header_value("X-API-Key") == "new-key") {
                answer(res, 200, {{"success", true}, {"data", {{"ok", true}}}});
            } else {
                answer(res, 401, refused("INVALID_API_KEY"));
                ++m_keyRefusals;
            }
        });
        s.Get("/api/v1/not-found-401", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            answer(res, 401, refused("NOT_FOUND"));
        });
        s.Post("/api/v1/no-auth", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            answer(res, 401, refused("INVALID_API_KEY"));
        });
        s.Get("/api/v1/incidents/feed", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            answer(res, 401, refused("EXPIRED_API_KEY"));
        });
        s.Post("/api/v1/devices/register", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            ++m_registrations;
            m_closing.waitWhile([this] { return m_keyRefusals < m_refusalsBeforeRegistration; });
            if (m_registrationWorks)
                answer(res, 200, {{"success", true}, {"data", {{"api_key", "new-key"}, {"device_id", "dev-2"}}}});
            else
                answer(res, 200, {{"success", true}, {"data", {{"device_id", "dev-2"}}}});
        });
        m_server->start();
    }

    void init()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
        m_registrations = 0;
        m_keyRefusals = 0;
        m_refusalsBeforeRegistration = 0;
        m_registrationWorks = true;
        m_store = std::make_shared<MemoryCredentialStore>();
        m_store->values.insert(u"backend_api_key"_s, u"old-key"_s);
        m_reporter = std::make_shared<RecordingReporter>();
        m_clock = std::make_shared<ManualClock>();
    }

    void successSendsHeadersAndHandsNullData()
    {
        auto client = makeClient(m_server->baseUrl());
        bool sawNull = false;
        QCoro::waitFor(client->get<bool>(u"/null-data"_s, [&](const Json& data) { return sawNull = data.is_null(); },
                                         {{u"q"_s, u"a b&c"_s}}));
        QVERIFY(sawNull);
        const auto requests = requestsTo("/api/v1/null-data");
        QCOMPARE(requests.size(), size_t(1));
        const auto& req = requests.front();
        QCOMPARE(req.get_header_value("X-API-Key"), std::string("old-key"));
        QCOMPARE(req.get_header_value("X-App-Version"), std::string("2.3.4"));
        QCOMPARE(req.get_header_value("Accept"), std::string("application/json"));
        QCOMPARE(req.get_param_value("q"), std::string("a b&c"));
        QCOMPARE(m_reporter->breadcrumbs.back().first, u"http"_s);
        QVERIFY(m_reporter->breadcrumbs.back().second["url"] == Json(toStdString(m_server->baseUrl()) + "/api/v1/null-data"));
    }

    void envelopeFailures()
    {
        auto client = makeClient(m_server->baseUrl());
        auto e = networkError(failureOf((client->get<Json>(u"/text-true"_s, passThrough))));
        QCOMPARE(e.message(), u"Unknown error"_s);
        QCOMPARE(e.statusCode(), 200);

        m_reporter->captures.clear();
        e = networkError(failureOf((client->get<Json>(u"/envelope-error"_s, passThrough))));
        QCOMPARE(e.message(), u"Too many"_s);
        QCOMPARE(e.statusCode(), 200);
        QVERIFY(e.data() == Json("QUOTA"));
        QCOMPARE(m_reporter->captures.size(), size_t(1));
        QVERIFY(m_reporter->captures[0].scope.tags["op"] == Json("http.envelope_error"));
        QVERIFY(m_reporter->captures[0].backendMetadata["http.envelope_error_code"] == Json("QUOTA"));
        QVERIFY(m_reporter->captures[0].backendMetadata["network.online"] == Json("true"));

        e = networkError(failureOf((client->postVoid(u"/envelope-error"_s, Json::object()))));
        QCOMPARE(e.message(), u"Too many"_s);
        QCOMPARE(e.statusCode(), 200);
        QVERIFY(e.data().is_null());
    }

    void badResponsesAreMapped()
    {
        auto client = makeClient(m_server->baseUrl());
        auto e = networkError(failureOf((client->get<Json>(u"/html"_s, passThrough))));
        QCOMPARE(e.message(), u"Server error (500)"_s);
        QCOMPARE(e.statusCode(), 500);
        QVERIFY(e.data().is_null());
        const auto& capture = m_reporter->captures.back();
        QVERIFY(capture.scope.tags["op"] == Json("http.transport_error"));
        QVERIFY(capture.backendMetadata["http.error_type"] == Json("TransportErrorKind.badResponse"));
        QCOMPARE(jsonString(capture.backendMetadata["http.response_body_excerpt"]).size(), 512);
        QVERIFY(capture.scope.extras.contains("http.response_body_excerpt"));

        RequestOptions quiet;
        quiet.metadata["_suppressBackendErrorReport"] = true;
        const size_t captured = m_reporter->captures.size();
        failureOf((client->get<Json>(u"/html"_s, passThrough, {}, quiet)));
        QCOMPARE(m_reporter->captures.size(), captured);
        QCOMPARE(m_reporter->breadcrumbs.back().first, u"http.suppressed_error"_s);

        e = networkError(failureOf((client->get<Json>(u"/reason"_s, passThrough))));
        QCOMPARE(e.message(), u"Server error (422)"_s);
        QVERIFY(e.data() == Json("too_long"));
    }

    void garbageAndBrokenConnections()
    {
        auto client = makeClient(m_server->baseUrl());
        const auto typeError = failureOf((client->get<Json>(u"/text-body"_s, passThrough)));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, std::rethrow_exception(typeError));
        auto e = networkError(failureOf((client->get<Json>(u"/broken-json"_s, passThrough))));
        QCOMPARE(e.message(), u"Network error"_s);

        // A server that takes the connection and closes it at once.
        QTcpServer dropper;
        QVERIFY(dropper.listen(QHostAddress::LocalHost));
        connect(&dropper, &QTcpServer::newConnection, &dropper, [&] {
            while (auto* socket = dropper.nextPendingConnection()) {
                socket->close();
                socket->deleteLater();
            }
        });
        auto dropped = makeClient(u"http://127.0.0.1:"_s + QString::number(dropper.serverPort()));
        const auto dropError = failureOf((dropped->get<Json>(u"/x"_s, passThrough)));
        QCOMPARE(networkError(dropError).message(), u"Network error"_s);

        // Nothing listens on a port that was just released.
        quint16 freePort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            freePort = probe.serverPort();
        }
        auto refusedClient = makeClient(u"http://127.0.0.1:"_s + QString::number(freePort));
        e = networkError(failureOf((refusedClient->get<Json>(u"/x"_s, passThrough))));
        QCOMPARE(e.message(), u"Cannot connect to server"_s);
    }

    void untrustedCertificateIsRefused()
    {
        auto client = makeClient(m_server->baseUrl(), {}, false);
        const auto error = failureOf(client->get<Json>(u"/null-data"_s, passThrough));
        QCOMPARE(networkError(error).message(), u"Network error"_s);
        QVERIFY(requestsTo("/api/v1/null-data").empty());
        const auto& capture = m_reporter->captures.back();
        QVERIFY(isBackendNetworkFailure(capture.error));
    }

    // The process's settings: the origin, and a CA trusted beside the
    // system's; a file that holds no certificate leaves the backend untrusted.
    void theProcessSettingsNameTheOriginAndItsCa_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("reached");
        QTest::newRow("the test CA") << m_certificate.certificatePath << true;
        QTest::newRow("no CA") << QString() << false;
        QTest::newRow("a missing file") << m_dir.filePath(u"missing.pem"_s) << false;
        QTest::newRow("not a certificate") << m_certificate.keyPath << false;
    }
    void theProcessSettingsNameTheOriginAndItsCa()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, reached);
        AppLogCapture log;
        QProcessEnvironment environment;
        environment.insert(u"KORVEL_BACKEND_ORIGIN"_s, u"  "_s + m_server->baseUrl() + u"\n"_s);
        if (!certificate.isEmpty())
            environment.insert(u"KORVEL_BACKEND_CA"_s, certificate);
        const BackendEndpoint endpoint = backendEndpointFromEnvironment(environment);
        QCOMPARE(endpoint.origin, m_server->baseUrl());
        const size_t before = requestsTo("/api/v1/null-data").size();
        auto client = clientFor(endpoint);
        if (reached) {
            QVERIFY(QCoro::waitFor(client->get<bool>(u"/null-data"_s, [](const Json& data) { return data.is_null(); })));
            QCOMPARE(requestsTo("/api/v1/null-data").size(), before + 1);
        } else {
            QCOMPARE(networkError(failureOf(client->get<Json>(u"/null-data"_s, passThrough))).message(),
                     u"Network error"_s);
            QCOMPARE(requestsTo("/api/v1/null-data").size(), before);
        }
        QCOMPARE(log.text().contains(u"The backend's certificate could not be read: "_s + certificate),
                 !reached && !certificate.isEmpty());
    }

    void withoutSettingsTheMakersBackendIsUsed()
    {
        const BackendEndpoint endpoint = backendEndpointFromEnvironment(QProcessEnvironment());
        QCOMPARE(endpoint.origin, BackendEndpoint().origin);
        QVERIFY(endpoint.extraTrusted.isEmpty());
    }

    void receiveTimeout()
    {
        HttpTimeouts timeouts;
        timeouts.receive = std::chrono::milliseconds(300);
        auto client = makeClient(m_server->baseUrl(), timeouts);
        const auto error = failureOf((client->get<Json>(u"/slow"_s, passThrough)));
        const auto e = networkError(error);
        QCOMPARE(e.message(), u"Connection timed out"_s);
        QCOMPARE(e.statusCode(), std::nullopt);
    }

    void destroyingTheClientEndsItsRequests()
    {
        auto client = makeClient(m_server->baseUrl());
        const int before = m_slowRequests.load();
        auto pending = awaitFailure(client->get<Json>(u"/slow"_s, passThrough));
        QTRY_VERIFY(m_slowRequests.load() > before);
        client.reset();
        const auto error = QCoro::waitFor(std::move(pending)).error;
        QCOMPARE(networkError(error).message(), u"The request was cancelled"_s);
    }

    void refusedKeyReRegistersOnceForConcurrentRequests()
    {
        auto client = makeClient(m_server->baseUrl());
        int reRegistered = 0;
        connect(client.get(), &BackendClient::reRegistered, this, [&] { ++reRegistered; });
        // The registration stays in flight until both requests were refused.
        m_refusalsBeforeRegistration = 2;
        const auto both = [&]() -> QCoro::Task<int> {
            auto first = client->get<bool>(u"/needs-key"_s, [](const Json& d) { return d["ok"].get<bool>(); });
            auto second = client->get<bool>(u"/needs-key"_s, [](const Json& d) { return d["ok"].get<bool>(); });
            const bool a = co_await std::move(first);
            const bool b = co_await std::move(second);
            co_return int(a) + int(b);
        };
        QCOMPARE(QCoro::waitFor(both()), 2);
        QCOMPARE(m_registrations.load(), 1);
        QCOMPARE(reRegistered, 1);
        QCOMPARE(m_store->values.value(u"backend_api_key"_s), u"new-key"_s);
        QCOMPARE(m_store->values.value(u"device_id"_s), u"dev-2"_s);
        const auto retried = std::count_if(m_reporter->breadcrumbs.begin(), m_reporter->breadcrumbs.end(),
                                           [](const auto& b) { return b.first == "http.retry_succeeded"_L1; });
        QCOMPARE(retried, 2);
        QVERIFY(m_reporter->captures.empty());
        const auto registration = requestsTo("/api/v1/devices/register").front();
        const Json body = Json::parse(registration.body);
        QVERIFY(body["hardware_id"] == Json("fp-now"));
        QVERIFY(body["legacy_hardware_id"] == Json("fp-old"));
        QVERIFY(body["os"] == Json("linux"));
        QVERIFY(!registration.has_header("X-API-Key"));
        const auto calls = requestsTo("/api/v1/needs-key");
        QCOMPARE(calls.size(), size_t(4));
        QCOMPARE(std::count_if(calls.begin(), calls.end(),
                               [](const auto& r) { return r.get_header_value("X-API-Key") == "new-key"; }),
                 2);
    }

    void failedReRegistrationCoolsDown()
    {
        m_registrationWorks = false;
        auto client = makeClient(m_server->baseUrl());
        auto e = networkError(failureOf((client->get<Json>(u"/needs-key"_s, passThrough))));
        QCOMPARE(e.statusCode(), 401);
        QCOMPARE(e.message(), u"key refused"_s);
        QVERIFY(e.data() == Json("INVALID_API_KEY"));
        QCOMPARE(m_registrations.load(), 1);
        QVERIFY(m_reporter->breadcrumbs.back().second["auth_refresh_failed"] == Json(true));

        m_clock->advance(std::chrono::seconds(59));
        e = networkError(failureOf((client->get<Json>(u"/needs-key"_s, passThrough))));
        QCOMPARE(e.statusCode(), 401);
        QCOMPARE(m_registrations.load(), 1);

        m_registrationWorks = true;
        m_clock->advance(std::chrono::seconds(2));
        QVERIFY(QCoro::waitFor(client->get<bool>(u"/needs-key"_s, [](const Json& d) { return d["ok"].get<bool>(); })));
        QCOMPARE(m_registrations.load(), 2);
    }

    void refusalsThatDoNotReRegister()
    {
        auto client = makeClient(m_server->baseUrl());
        auto e = networkError(failureOf((client->get<Json>(u"/not-found-401"_s, passThrough))));
        QVERIFY(e.data() == Json("NOT_FOUND"));
        e = networkError(failureOf((client->getPublic<Json>(passThrough, {{u"brand"_s, u"korvel"_s}}))));
        QCOMPARE(e.statusCode(), 401);
        e = networkError(failureOf((client->postNoAuth<Json>(u"/no-auth"_s, Json::object(), passThrough))));
        QCOMPARE(e.statusCode(), 401);
        QCOMPARE(m_registrations.load(), 0);

        const auto feed = requestsTo("/api/v1/incidents/feed").front();
        QVERIFY(!feed.has_header("X-API-Key"));
        QVERIFY(!feed.has_header("X-Skip-Auth"));
        QCOMPARE(feed.get_param_value("brand"), std::string("korvel"));
        QVERIFY(!requestsTo("/api/v1/no-auth").front().has_header("X-API-Key"));
        // The public feed is internal: no report of its failure.
        for (const auto& capture : m_reporter->captures)
            QVERIFY(!jsonString(capture.backendMetadata["http.url"]).contains(u"incidents"_s));
    }

    void helpers()
    {
        QVERIFY(isRecoverableApiKeyErrorCode(u"REVOKED_API_KEY"_s));
        QVERIFY(!isRecoverableApiKeyErrorCode(u"invalid_api_key"_s));
        QVERIFY(!isRecoverableApiKeyErrorCode(std::nullopt));
        HttpRequest backend;
        backend.setFlag("_backendClientRequest");
        QVERIFY(isBackendNetworkFailure(std::make_exception_ptr(TransportError(TransportErrorKind::connectionError, backend))));
        QVERIFY(isBackendNetworkFailure(std::make_exception_ptr(
            TransportError(TransportErrorKind::unknown, backend, {}, {}, UnderlyingError::tls))));
        QVERIFY(!isBackendNetworkFailure(std::make_exception_ptr(TransportError(TransportErrorKind::badResponse, backend))));
        QVERIFY(!isBackendNetworkFailure(std::make_exception_ptr(TransportError(TransportErrorKind::connectionError, HttpRequest()))));
        QVERIFY(!isBackendNetworkFailure(std::make_exception_ptr(std::runtime_error("x"))));
        const Json metadata{{"short", std::string(150, 'a')}, {"long", std::string(151, 'a')}, {"n", 3}};
        const ReportScope scope = scopeFromMetadata(u"op"_s, metadata);
        QVERIFY(scope.tags.contains("short"));
        QVERIFY(scope.extras.contains("long"));
        QVERIFY(scope.extras.contains("n"));
    }

    void cleanupTestCase()
    {
        m_closing.open();
        m_server->stop();
    }
};

KORVEL_TEST_CLASS(BackendClientTest);
#include "tst_backend_client.moc"
