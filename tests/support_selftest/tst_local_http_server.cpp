/*
 * Checks the HTTP server and the manual timers against known outcomes. The first test asks a real
 * client for part of a body, over plain and then encrypted connections; the second moves a clock
 * by hand and compares the order in which callbacks ran.
 */
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <httplib.h>

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The shared test doubles behave as the tests that use them expect.
class TestSupportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesRangesOverHttpAndHttps()
    {
        QTemporaryDir dir;
        const auto cert = TestCertificate::create(dir.path());
        for (bool tls : {false, true}) {
            auto server = tls ? std::make_unique<LocalHttpServer>(cert) : std::make_unique<LocalHttpServer>();
            server->server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
                res.set_content("0123456789", "application/octet-stream");
            });
            server->start();
            QVERIFY(server->baseUrl().startsWith(tls ? "https://127.0.0.1:" : "http://127.0.0.1:"));
            std::unique_ptr<httplib::Client> client;
            if (tls) {
                client = std::make_unique<httplib::Client>(server->baseUrl().toStdString());
                client->set_ca_cert_path(cert.certificatePath.toStdString());
            } else {
                client = std::make_unique<httplib::Client>(server->baseUrl().toStdString());
            }
            // The handler sets the whole ten-byte body and the HTTP library cuts the range, so
            // bytes 4 to 9 come back with status 206.
            auto res = client->Get("/file", httplib::Headers{{"Range", "bytes=4-"}});
            QVERIFY(res);
            QCOMPARE(res->status, 206);
            QCOMPARE(QByteArray::fromStdString(res->body), QByteArray("456789"));
        }
    }

    void manualTimersFireInOrder()
    {
        auto clock = std::make_shared<ManualClock>();
        ManualTimerSource timers(clock);
        QStringList fired;
        auto a = timers.singleShot(std::chrono::seconds(5), [&] { fired << "a"; });
        auto b = timers.periodic(std::chrono::seconds(2), [&] { fired << "b"; });
        auto c = timers.singleShot(std::chrono::seconds(1), [&] { fired << "c"; });
        c->cancel();
        timers.advance(std::chrono::seconds(6));
        // In six seconds b is due at 2, 4 and 6 and a at 5; a timer due exactly at the end still
        // fires, and the cancelled c does not.
        QCOMPARE(fired, (QStringList{"b", "b", "a", "b"}));
        // Dropping the handle ends the periodic timer, and a was single-shot, so ten more seconds
        // add nothing.
        b.reset();
        timers.advance(std::chrono::seconds(10));
        QCOMPARE(fired.size(), 4);
    }
};

KORVEL_TEST_CLASS(TestSupportTest);
#include "tst_local_http_server.moc"
