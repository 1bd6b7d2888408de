/*
 * Runs the HTTP artifact source against a local TLS server that answers for invented host names.
 * The server gets one route per behaviour, such as a manifest at the size limit, a redirect, or a
 * body that stalls, and the routes are set before it starts. Tests ask source() for a client aimed
 * at one manifest path and turn the outcome of its task into a short text to compare. The stall
 * flag, its lock and its condition are shared with the server's handler, which waits on them until
 * the cleanup releases it.
 */
#include "core/platform/timer_source.h"
#include "features/browser/data/browser_artifact_source.h"
#include "features/browser/domain/browser_install_codes.h"
#include "features/browser/domain/browser_release_error.h"
#include "release_fixture.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkReply>
#include <QTest>
#include <condition_variable>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString releaseHost = u"releases.example.test"_s;

// Waits for the task and reduces its outcome to text: the code of a release error, "other: " and
// the message for a different exception, or "passed". The release error is caught first so that
// its bare code comes back.
template <typename T> QString failureCode(QCoro::Task<T> task) {
    try {
        waitTask(std::move(task));
    } catch (const BrowserReleaseError& error) {
        return error.code();
    } catch (const std::exception& error) {
        return u"other: "_s + QString::fromUtf8(error.what());
    }
    return u"passed"_s;
}

} // namespace

class BrowserArtifactSourceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Optional because the server needs the certificate, which does not exist until initTestCase
    // has made it.
    std::optional<LocalHttpServer> m_server;
    TestCertificate m_certificate;
    TestSigningKey m_key;
    QtTimerSource m_timers;
    std::mutex m_stallLock;
    std::condition_variable m_stallEnded;
    // Read and written under m_stallLock, since the handler and the test run on different threads.
    bool m_stallOver = false;

    // The settings name hosts without a port, while the transport brings the test certificate and
    // the local server's port, so requests for both hosts end at the same server. The download
    // host is written with blanks and a trailing comma, which makes the tests run on an untidy
    // list.
    std::unique_ptr<HttpKorvelBrowserArtifactSource> source(const QString& manifestPath) {
        KorvelBrowserReleaseSettings settings{
            u"https://"_s + releaseHost + manifestPath, u" cdn.example.test ,"_s, m_key.keyId,
            QString::fromLatin1(encodeBase64Url(m_key.publicKey)), u"Tovanel"_s};
        const int port = m_server->port();
        HttpKorvelBrowserArtifactSource::Transport transport{
            QSslCertificate::fromPath(m_certificate.certificatePath), quint16(port)};
        return std::make_unique<HttpKorvelBrowserArtifactSource>(settings, m_timers, transport);
    }

    std::string signedManifest() const {
        const Json manifest{{"version", "1.4.2"},
                            {"releaseSequence", 27},
                            {"downloadUrl", "https://cdn.example.test/KorvelBrowser-1.4.2.zip"},
                            {"sha256", std::string(64, 'b')},
                            {"sizeBytes", 10485760}};
        return m_key.envelope(QByteArray::fromStdString(manifest.dump())).dump();
    }

private Q_SLOTS:
    void initTestCase() {
        m_certificate = TestCertificate::create(m_folder.path());
        m_server.emplace(m_certificate);
        auto& server = m_server->server();
        const std::string manifest = signedManifest();
        // The handlers capture the manifest by value, as the local string is gone by the time a
        // request arrives.
        server.Get(
            "/manifest.json", [manifest](const httplib::Request& request, httplib::Response& response) {
                // A request without the expected Accept header gets an empty body, so the passing
                // row also proves that the header is sent.
                response.set_content(request.get_header_value("Accept") == "application/json" ? manifest : "",
                                     "application/json");
            });
        // JSON allows blanks after the value, so the padding changes nothing but the size. A
        // manifest of 600 bytes would get 64,937 spaces, which makes 65,537 in all, one byte over
        // the limit.
        server.Get("/padded.json", [manifest](const httplib::Request&, httplib::Response& response) {
            response.set_content(manifest + std::string(65537 - manifest.size(), ' '), "application/json");
        });
        server.Get("/full.json", [manifest](const httplib::Request&, httplib::Response& response) {
            response.set_content(manifest + std::string(65536 - manifest.size(), ' '), "application/json");
        });
        // The target is a valid manifest. A client that followed the redirect would pass, and the
        // row that expects status 302 would fail.
        server.Get("/moved.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/manifest.json");
            response.set_content("moved", "text/plain");
        });
        server.Get("/array.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("[1]", "application/json");
        });
        // In UTF-8 the byte E9 opens a sequence of three bytes, but a quotation mark follows it,
        // so the body cannot be decoded.
        server.Get("/latin1.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"payload\":\"\xe9\"}", "application/json");
        });
        server.Get("/release.zip", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(3 << 20, 'z'), "application/zip");
        });
        // Announces 10,485,760 bytes, sends 1,024 and then holds the connection open, so the
        // download is still in flight when the test cancels it.
        server.Get("/stalled.zip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                10485760, "application/zip", [this](size_t, size_t, httplib::DataSink& sink) {
                    sink.write(std::string(1024, 'z').data(), 1024);
                    std::unique_lock lock(m_stallLock);
                    // The predicate covers both a spurious wake-up and a flag that was set before
                    // the wait began. The ten seconds bound the wait if nobody signals.
                    m_stallEnded.wait_for(lock, std::chrono::seconds(10), [this] { return m_stallOver; });
                    return false;
                });
        });
        m_server->start();
    }
    void cleanupTestCase() {
        {
            // The flag is set and the waiters are woken before the server is stopped, so a handler
            // still in its wait returns at once instead of using up its ten seconds.
            std::lock_guard lock(m_stallLock);
            m_stallOver = true;
        }
        m_stallEnded.notify_all();
        m_server->stop();
    }

    // The code column is what the fetch itself reports; stateCode is what browserInstallErrorCode
    // makes of it for the install state. The detailed manifest codes here all become the general
    // browser_install_failed.
    void manifestFetches_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stateCode");
        QTest::newRow("signed manifest") << u"/manifest.json"_s << u"passed"_s << u"passed"_s;
        QTest::newRow("65,536 bytes") << u"/full.json"_s << u"passed"_s << u"passed"_s;
        QTest::newRow("65,537 bytes")
            << u"/padded.json"_s << u"browser_manifest_too_large"_s << u"browser_install_failed"_s;
        QTest::newRow("redirect not followed")
            << u"/moved.json"_s << u"browser_manifest_http_302"_s << u"browser_install_failed"_s;
        // No route has this path, so the server answers with 404.
        QTest::newRow("missing") << u"/gone.json"_s << u"browser_manifest_http_404"_s
                                 << u"browser_install_failed"_s;
        QTest::newRow("not an object")
            << u"/array.json"_s << u"browser_manifest_not_object"_s << u"browser_install_failed"_s;
        // The "other: " prefix shows that this failure arrives as a plain exception and not as a
        // release error with a code.
        QTest::newRow("not UTF-8") << u"/latin1.json"_s << u"other: the release manifest is not UTF-8"_s
                                   << u"browser_install_failed"_s;
    }
    void manifestFetches() {
        QFETCH(QString, path);
        QFETCH(QString, code);
        QFETCH(QString, stateCode);
        auto artifacts = source(path);
        QCOMPARE(failureCode(artifacts->fetchManifest()), code);
        // "passed" is no failure text, so it skips the mapping and is compared as it is.
        QCOMPARE(code == u"passed" ? u"passed"_s : browserInstallErrorCode(code), stateCode);
    }

    // An unusable address gets the same code as an empty one, so callers see a single "not
    // configured" state for all of them.
    void aManifestAddressMustBePlainHttps_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << QString();
        QTest::newRow("http") << u"http://releases.example.test/m.json"_s;
        QTest::newRow("other port") << u"https://releases.example.test:8443/m.json"_s;
        QTest::newRow("user information") << u"https://me@releases.example.test/m.json"_s;
        QTest::newRow("fragment") << u"https://releases.example.test/m.json#x"_s;
    }
    void aManifestAddressMustBePlainHttps() {
        QFETCH(QString, url);
        // Built without a transport, because these addresses have to be turned down before any
        // connection is needed.
        HttpKorvelBrowserArtifactSource artifacts({url, {}, m_key.keyId, u"key"_s, {}}, m_timers);
        QCOMPARE(failureCode(artifacts.fetchManifest()), u"browser_manifest_not_configured"_s);
    }

    void aDownloadStreamsItsBodyAndFollowsNoRedirect() {
        auto artifacts = source(u"/manifest.json"_s);
        BrowserDownloadReply reply =
            waitTask(artifacts->openDownload(QUrl(u"https://cdn.example.test/release.zip"_s)));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 3 << 20);
        qint64 received = 0;
        // An empty chunk marks the end of the body. The sum has to reach 3 << 20, which is
        // 3,145,728 bytes and matches the announced length.
        for (QByteArray chunk = waitTask(artifacts->nextChunk(*reply)); !chunk.isEmpty();
             chunk = waitTask(artifacts->nextChunk(*reply)))
            received += chunk.size();
        QCOMPARE(received, 3 << 20);

        // A redirect is handed back as a normal reply with status 302, not thrown, so whoever
        // opens a download has to look at the status before reading the body.
        BrowserDownloadReply moved =
            waitTask(artifacts->openDownload(QUrl(u"https://cdn.example.test/moved.json"_s)));
        QCOMPARE(moved->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    }

    void cancelAbortsWhatIsInFlight() {
        auto artifacts = source(u"/manifest.json"_s);
        BrowserDownloadReply reply =
            waitTask(artifacts->openDownload(QUrl(u"https://cdn.example.test/stalled.zip"_s)));
        artifacts->cancel();
        // Compares only the start of the message, which leaves the detail after it free to vary.
        QVERIFY(
            failureCode(artifacts->nextChunk(*reply)).startsWith(u"other: the release download failed"_s));
        // The source goes on working after a cancel.
        QCOMPARE(failureCode(artifacts->fetchManifest()), u"passed"_s);
    }
};

KORVEL_TEST_CLASS(BrowserArtifactSourceTest);
#include "tst_browser_artifact_source.moc"
