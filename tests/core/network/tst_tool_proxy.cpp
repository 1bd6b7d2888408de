#include "core/network/proxy_url.h"
#include "core/network/route_proxy_factory.h"
#include "core/network/shared_http_client.h"
#include "core/network/tool_proxy.h"
#include "loopback_proxy.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <httplib.h>
#include <qcoronetworkreply.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<QByteArray> fetch(QNetworkAccessManager& client, QUrl url)
{
    auto* reply = client.get(QNetworkRequest(url));
    co_await qCoro(reply).waitForFinished();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray("error");
    reply->deleteLater();
    co_return body;
}

const char* kWindowsQuery = "\r\nHKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\r\n"
                            "    ProxyEnable    REG_DWORD    0x1\r\n";

} // namespace

class ToolProxyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void routes()
    {
        SystemProxySettings system;
        system.httpServer = u"sys.example:8080"_s;
        system.httpsServer = u"sys.example:8443"_s;
        const Environment env{{u"https_proxy"_s, u"http://env.example:3128"_s}};
        const QUrl https(u"https://tools.example.com/yt-dlp"_s);
        for (const auto& loopback : {u"http://localhost/x"_s, u"http://127.4.5.6/x"_s, u"http://[::1]:80/x"_s})
            QCOMPARE(toolProxyRoute(QUrl(loopback), u"app:3128"_s, env, system, {}), u"DIRECT"_s);
        QCOMPARE(toolProxyRoute(https, u"app.example:3128"_s, {}, system, {u"sys.example:8443"_s}),
                 u"PROXY app.example:3128; DIRECT; PROXY sys.example:8443"_s);
        QCOMPARE(toolProxyRoute(https, std::nullopt, env, system, {}),
                 u"PROXY env.example:3128; PROXY sys.example:8443; DIRECT"_s);
        QCOMPARE(toolProxyRoute(QUrl(u"http://tools.example.com/"_s), std::nullopt, env, {}, {}), u"DIRECT"_s);
        const Environment excluded{{u"HTTPS_PROXY"_s, u"env.example:3128"_s}, {u"no_proxy"_s, u".example.com"_s}};
        QCOMPARE(toolProxyRoute(https, std::nullopt, excluded, {}, {}), u"DIRECT"_s);
        QCOMPARE(toolProxyRoute(https, u"env.example:3128"_s, env, {}, {}), u"PROXY env.example:3128; DIRECT"_s);
    }

    void windowsSettings()
    {
        const QString query = QString::fromLatin1(kWindowsQuery);
        auto s = SystemProxySettings::parseWindowsInternetSettings(
            query + u"    ProxyServer    REG_SZ    http=h1:81;https=https://h2:82/;ftp=h3:21\r\n"
                    "    ProxyOverride    REG_SZ    <local>;*.corp.example;10.1.*;10.0.0.0/8\r\n"_s);
        QCOMPARE(s.httpServer, u"h1:81"_s);
        QCOMPARE(s.httpsServer, u"h2:82"_s);
        QVERIFY(!s.proxyFor(QUrl(u"http://intranet/"_s)));
        QVERIFY(!s.proxyFor(QUrl(u"https://a.corp.example/"_s)));
        QVERIFY(!s.proxyFor(QUrl(u"http://10.1.2.3/"_s)));
        QCOMPARE(s.proxyFor(QUrl(u"http://10.0.0.5/"_s)), u"h1:81"_s);
        QCOMPARE(s.proxyFor(QUrl(u"https://example.org/"_s)), u"h2:82"_s);

        s = SystemProxySettings::parseWindowsInternetSettings(query + u"    ProxyServer    REG_SZ    bare\r\n"_s);
        QCOMPARE(s.httpServer, u"bare:80"_s);
        s = SystemProxySettings::parseWindowsInternetSettings(query + u"    ProxyServer    REG_SZ    h:0\r\n"_s);
        QVERIFY(!s.hasServer());
        s = SystemProxySettings::parseWindowsInternetSettings(
            u"    ProxyEnable    REG_DWORD    0x0\r\n    ProxyServer    REG_SZ    h:1\r\n"_s);
        QVERIFY(s == SystemProxySettings());
        s = SystemProxySettings::parseWindowsInternetSettings(u"    ProxyServer    REG_SZ    h:1\r\n"_s);
        QVERIFY(s == SystemProxySettings());
    }

    void readyProbesOnlyWhenStale()
    {
        auto clock = std::make_shared<ManualClock>();
        QStringList probed;
        ToolProxy::Hooks hooks;
        hooks.environment = [] { return Environment(); };
        hooks.systemReader = [](std::chrono::milliseconds) -> QCoro::Task<SystemProxySettings> {
            SystemProxySettings settings;
            settings.httpsServer = u"dead.example:9"_s;
            co_return settings;
        };
        hooks.reachability = [&](QString address) -> QCoro::Task<bool> {
            probed.append(address);
            co_return address != "dead.example:9"_L1;
        };
        ToolProxy proxy(hooks, clock);
        proxy.setAppProxyAddress(u"app.example:3128"_s);
        QCOMPARE(proxy.findProxy(QUrl(u"https://x.example/"_s)), u"PROXY app.example:3128; DIRECT"_s);
        QCoro::waitFor(proxy.ready());
        QCOMPARE(probed.size(), 2);
        QCOMPARE(proxy.findProxy(QUrl(u"https://x.example/"_s)),
                 u"PROXY app.example:3128; DIRECT; PROXY dead.example:9"_s);
        QCOMPARE(proxy.summary(), u"app+system (unreachable)"_s);
        QCoro::waitFor(proxy.ready());
        QCOMPARE(probed.size(), 2);
        proxy.setAppProxyAddress(u"other.example:8080"_s);
        QCoro::waitFor(proxy.ready());
        QCOMPARE(probed.size(), 4);
        clock->advance(std::chrono::seconds(31));
        QCoro::waitFor(proxy.ready());
        QCOMPARE(probed.size(), 6);
    }

    void summaries()
    {
        ToolProxy::Hooks hooks;
        hooks.environment = [] { return Environment{{u"HTTPS_PROXY"_s, u"e:1"_s}}; };
        ToolProxy proxy(hooks, std::make_shared<ManualClock>());
        QCOMPARE(proxy.summary(), u"env"_s);
        ToolProxy::Hooks quiet;
        quiet.environment = [] { return Environment(); };
        ToolProxy none(quiet, std::make_shared<ManualClock>());
        QCOMPARE(none.summary(), u"none"_s);
        QCOMPARE(none.findProxy(QUrl(u"https://a.example/"_s)), u"DIRECT"_s);
        none.setAppProxyAddress(AppProxy::parse(u"socks5://s:1080"_s) ? std::optional(u"x"_s) : std::nullopt);
        QCOMPARE(none.summary(), u"none"_s);

        const auto app = AppProxy::parse(u"http://us%20er:pw@[::1]:3128"_s);
        QVERIFY(app);
        QCOMPARE(app->address(), u"[::1]:3128"_s);
        QCOMPARE(app->credentials->first, u"us er"_s);
        QVERIFY(!AppProxy::parse(u"https://p:1"_s));
        QVERIFY(!AppProxy::parse(u"http://p"_s));
    }

    void reachability()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QString open = u"127.0.0.1:"_s + QString::number(listener.serverPort());
        QVERIFY(QCoro::waitFor(ToolProxy::isReachable(open)));
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        // A refused connection is only judged at the end of the connect limit.
        QVERIFY(!QCoro::waitFor(ToolProxy::isReachable(u"127.0.0.1:"_s + QString::number(closedPort),
                                                       std::chrono::seconds(3), std::chrono::milliseconds(100))));
        QVERIFY(!QCoro::waitFor(ToolProxy::isReachable(u"127.0.0.1"_s)));
        QVERIFY(!QCoro::waitFor(ToolProxy::isReachable(u":80"_s)));
        QVERIFY(!QCoro::waitFor(ToolProxy::isReachable(u"127.0.0.1:99999"_s)));
    }

    void clientsGoThroughARealProxy()
    {
        LocalHttpServer origin;
        origin.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("payload", "text/plain");
        });
        origin.start();
        LoopbackProxy proxy(origin.port(), "user", "p@ss");
        const QString proxyAddress = u"127.0.0.1:"_s + QString::number(proxy.start());

        QNetworkAccessManager client;
        configureHttpClientProxy(client, u"http://user:p%40ss@"_s + proxyAddress);
        QCOMPARE(QCoro::waitFor(fetch(client, QUrl(u"http://media.test/file"_s))), QByteArray("payload"));
        QCOMPARE(proxy.seen.last(), u"http://media.test/file"_s);
        QVERIFY(proxy.challenges >= 1);

        SharedHttpClient::useAppProxy(u"http://user:p%40ss@"_s + proxyAddress);
        QCOMPARE(QCoro::waitFor(fetch(SharedHttpClient::tools(), QUrl(u"http://tools.test/file"_s))),
                 QByteArray("payload"));
        QCOMPARE(proxy.seen.last(), u"http://tools.test/file"_s);
        SharedHttpClient::useAppProxy(std::nullopt);
        QCOMPARE(SharedHttpClient::toolProxy().summary().contains(u"app"_s), false);

        LoopbackProxy open(origin.port());
        const QString openAddress = u"http://127.0.0.1:"_s + QString::number(open.start());
        qputenv("http_proxy", openAddress.toUtf8());
        QCOMPARE(QCoro::waitFor(fetch(SharedHttpClient::instance(), QUrl(u"http://general.test/file"_s))),
                 QByteArray("payload"));
        qunsetenv("http_proxy");
        QCOMPARE(open.seen, QStringList{u"http://general.test/file"_s});
        origin.stop();
    }

    void routeEntriesBecomeProxies()
    {
        const auto proxies = RouteProxyFactory::proxiesOfRoute(u"PROXY [::1]:3128; DIRECT; PROXY h:8"_s);
        QCOMPARE(proxies.size(), 3);
        QCOMPARE(proxies[0].hostName(), u"::1"_s);
        QCOMPARE(proxies[1].type(), QNetworkProxy::NoProxy);
        QCOMPARE(proxies[2].port(), quint16(8));
        QCOMPARE(RouteProxyFactory::proxiesOfRoute(QString()).first().type(), QNetworkProxy::NoProxy);
    }
};

KORVEL_TEST_CLASS(ToolProxyTest);
#include "tst_tool_proxy.moc"
