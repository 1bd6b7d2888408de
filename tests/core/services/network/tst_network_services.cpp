/*
 * Checks the path from the platform's connection list to the answers "online", "wifi" and
 * "internet reachable", and the choice of a user agent. A fake connectivity source feeds the
 * monitor, and the monitor feeds the reachability service, which also probes HTTP endpoints on
 * local servers. Time moves by hand in those tests, so cache age and timeouts are reached without
 * real waiting, while the network replies still need the event loop.
 */
#include "core/services/network/network_reachability_service.h"
#include "core/network/platform_network_monitor.h"
#include "core/services/network/user_agent_service.h"
#include "support/fixed_random.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QNetworkReply>
#include <QTest>
#include <atomic>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Can answer, throw or hang on request. The flags are read when a check starts, and a failure
// takes precedence over a hang.
class FakeConnectivity final : public ConnectivityService {
    Q_OBJECT
public:
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override
    {
        if (fails)
            throw std::runtime_error("no backend");
        if (hangs)
            co_await qCoro(this, &FakeConnectivity::release);
        co_return QList<ConnectionKind>(connections); // a copy: GCC 12 moves a named member out
    }
    QList<ConnectionKind> connections{ConnectionKind::wifi};
    bool fails = false;
    bool hangs = false;
    void change(QList<ConnectionKind> next)
    {
        // The list is stored before the signal goes out, so a slot that asks again already gets
        // the new state.
        connections = next;
        Q_EMIT connectivityChanged(next);
    }

Q_SIGNALS:
    void release();
};

} // namespace

class NetworkServicesTest : public QObject {
    Q_OBJECT
    LocalHttpServer m_http;
    // Atomic because the HTTP server runs its handlers on its own threads while the test reads the
    // count.
    std::atomic<int> m_hits{0};
    QTcpServer m_silent; // accepts connections and never answers

private Q_SLOTS:
    void initTestCase()
    {
        m_http.server().Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            ++m_hits;
            res.status = 302;
            res.set_header("Location", "http://192.0.2.1/portal");
        });
        // Neither handler answers with a success status, so a positive result below shows that
        // some HTTP answer is enough, even a redirect or an error.
        m_http.server().Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
            ++m_hits;
            res.status = 404;
        });
        m_http.start();
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
    }

    void monitor_data()
    {
        QTest::addColumn<QList<ConnectionKind>>("connections");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("wifi");
        QTest::newRow("wifi") << QList<ConnectionKind>{ConnectionKind::wifi} << true << true;
        QTest::newRow("mobile") << QList<ConnectionKind>{ConnectionKind::mobile} << true << false;
        QTest::newRow("none") << QList<ConnectionKind>{ConnectionKind::none} << false << false;
        // The two questions differ here: a "none" in the list means offline, yet the ethernet
        // entry still satisfies the wifi-only rule.
        QTest::newRow("ethernet and none") << QList<ConnectionKind>{ConnectionKind::ethernet, ConnectionKind::none}
                                           << false << true;
    }
    void monitor()
    {
        QFETCH(QList<ConnectionKind>, connections);
        QFETCH(bool, online);
        QFETCH(bool, wifi);
        auto connectivity = std::make_shared<FakeConnectivity>();
        connectivity->connections = connections;
        PlatformNetworkMonitor monitor(connectivity);
        QCOMPARE(waitTask(monitor.isOnline()), online);
        QCOMPARE(PlatformNetworkMonitor::allowsWifiOnly(connections), wifi);
        QCOMPARE(waitTask(monitor.isWifi()), wifi);
    }

    void monitorFailuresAndChanges()
    {
        auto connectivity = std::make_shared<FakeConnectivity>();
        PlatformNetworkMonitor monitor(connectivity);
        QSignalSpy changes(&monitor, &NetworkMonitorService::onlineChanged);
        connectivity->change({ConnectionKind::none});
        // An error between two changes must not be reported as a change, hence two signals and not
        // three.
        Q_EMIT connectivity->connectivityError(QStringLiteral("stream broke"));
        connectivity->change({ConnectionKind::ethernet});
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes[0][0].toBool(), false);
        QCOMPARE(changes[1][0].toBool(), true);

        connectivity->fails = true;
        // When the check throws, isOnline() returns its argument, whereas isWifi() has no such
        // choice and says no.
        QCOMPARE(waitTask(monitor.isOnline(true)), true);
        QCOMPARE(waitTask(monitor.isOnline(false)), false);
        QCOMPARE(waitTask(monitor.isWifi()), false);
    }

    void reachability()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto monitor = std::make_shared<PlatformNetworkMonitor>(std::make_shared<FakeConnectivity>());
        // Declared before the service that uses it, so it is destroyed after it.
        QNetworkAccessManager http;
        const QList<ReachabilityEndpoint> endpoints{{QUrl(m_http.baseUrl() + QStringLiteral("/redirect")), {}},
                                                    {QUrl(m_http.baseUrl() + QStringLiteral("/missing")), {}}};
        NetworkReachabilityService service(monitor, http, timers, std::make_shared<ForwardOnlyClock>(clock), endpoints);
        auto first = service.isInternetReachable();
        // Asked before the first call has been waited for, so both callers can share one probe.
        auto second = service.isInternetReachable();
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        const int afterFirst = m_hits;
        // One probe asks each of the two endpoints at most once, and the first answer can settle
        // it before the other is counted. Separate probes for the two callers could reach four.
        QVERIFY(afterFirst >= 1 && afterFirst <= 2); // one probe, shared
        QVERIFY(waitTask(service.isInternetReachable())); // reused within 3 s
        QCOMPARE(int(m_hits), afterFirst);
        // Moves to exactly 3 s, the age at which the earlier result is no longer reused.
        clock->advance(3s);
        QVERIFY(waitTask(service.isInternetReachable()));
        QTRY_VERIFY(m_hits > afterFirst);
        // The slower endpoint's probe settles (and its reply goes) before the manager does.
        QTRY_VERIFY(http.findChildren<QNetworkReply*>().isEmpty());
    }

    void unreachableOnlyAfterEveryEndpointFailed()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto monitor = std::make_shared<PlatformNetworkMonitor>(std::make_shared<FakeConnectivity>());
        QNetworkAccessManager http;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPort = closed.serverPort();
        // Closing the server leaves a port number with no listener, so this endpoint fails by a
        // refused connection.
        closed.close();
        const QList<ReachabilityEndpoint> endpoints{
            {QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), {}},
            {QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_silent.serverPort())), {}}};
        NetworkReachabilityService service(monitor, http, timers, std::make_shared<ForwardOnlyClock>(clock), endpoints);
        // Both start values are the opposite of the expected outcome, so the checks below cannot
        // pass unless the watcher has run to its end.
        bool done = false;
        bool reachable = true;
        // A named closure: the coroutine reads its captures after the first wait.
        auto watch = [&]() -> QCoro::Task<> {
            reachable = co_await service.isInternetReachable();
            done = true;
        };
        auto watcher = watch();
        // Time must not move before the silent server has been contacted, so that its timeout is
        // what ends the probe.
        QTRY_VERIFY(m_silent.hasPendingConnections());
        QVERIFY(!done); // the silent endpoint is still outstanding
        // Runs out the time allowed for the silent endpoint; with both failed, the answer becomes
        // no.
        timers->advance(4s);
        QTRY_VERIFY(done);
        QVERIFY(!reachable);

        // With no endpoints there is nothing to disprove the connection, so the answer is yes.
        NetworkReachabilityService empty(monitor, http, timers, std::make_shared<ForwardOnlyClock>(clock), {});
        QVERIFY(waitTask(empty.isInternetReachable()));
    }

    void hasLinkAssumesALinkWhenThePlatformIsSilent()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto connectivity = std::make_shared<FakeConnectivity>();
        connectivity->hangs = true;
        auto monitor = std::make_shared<PlatformNetworkMonitor>(connectivity);
        QNetworkAccessManager http;
        NetworkReachabilityService service(monitor, http, timers, std::make_shared<ForwardOnlyClock>(clock), {});
        auto link = service.hasLink();
        // The platform check is still hanging, so after 2 s the service gives up on it and assumes
        // a link.
        timers->advance(2s);
        QVERIFY(waitTask(std::move(link)));
        // Lets the suspended check finish before the objects it uses are destroyed.
        Q_EMIT connectivity->release();
    }

    void userAgents()
    {
        QCOMPARE(UserAgentService::userAgents().size(), 13);
        UserAgentService service;
        QSet<QString> seen;
        // With even draws, the chance that a given entry stays unseen is (12/13) to the power
        // 2000, practically zero. The set also proves that the 13 entries differ.
        for (int i = 0; i < 2000; ++i)
            seen.insert(service.getRandomUserAgent());
        QCOMPARE(seen.size(), 13);
        // The fixed random value is the last index, 13 - 1 = 12, so the upper end of the list can
        // be reached.
        UserAgentService fixed(std::make_shared<FixedRandom>(int(UserAgentService::userAgents().size()) - 1));
        QVERIFY(fixed.getRandomUserAgent().endsWith(QStringLiteral("Edg/134.0.0.0")));
    }
};

KORVEL_TEST_CLASS(NetworkServicesTest);
#include "tst_network_services.moc"
