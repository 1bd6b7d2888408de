#include "core/network/bounded_http_get.h"
#include "core/platform/timer_source.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

class BoundedHttpGetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A body without a length that never ends, from a source faster than the
    // reader, is refused at the body budget, never left to the time limit
    // while the process holds whatever arrived.
    void anEndlessBodyIsRefusedAtTheBudget_data()
    {
        QTest::addColumn<int>("run");
        for (int run = 1; run <= 5; ++run)
            QTest::newRow(qPrintable(u"run %1"_s.arg(run))) << run;
    }
    void anEndlessBodyIsRefusedAtTheBudget()
    {
        LocalHttpServer http;
        http.server().Get("/endless", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'e');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        http.start();
        QNetworkAccessManager client;
        QtTimerSource timers;
        BoundedHttpLimits limits;
        limits.maxBodyBytes = 1 << 20;
        limits.timeLimit = std::chrono::seconds(10);
        limits.timeoutMessage = u"timed out"_s;
        QString failure;
        try {
            waitTask(boundedHttpGet(client, timers, QNetworkRequest(QUrl(http.baseUrl() + u"/endless"_s)), limits));
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        QVERIFY2(failure.contains(u"larger than allowed"_s), qPrintable(failure));
    }
};

KORVEL_TEST_CLASS(BoundedHttpGetTest);

#include "tst_bounded_http_get.moc"
