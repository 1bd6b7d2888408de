#include "core/network/network_exceptions.h"
#include "core/network/proxy_url.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Proxy settings the test changes between operations.
struct ChangingProxySettings final : ProxySettings {
    QStringList rotation;
    std::optional<QString> single;
    QStringList rotationList() const override { return rotation; }
    std::optional<QString> proxyUrl() const override { return single; }
};

} // namespace

class ProxyUrlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("http loopback") << u"http://127.0.0.1:8080"_s << true;
        QTest::newRow("socks5 escaped at") << u"socks5://user:p%40ss@proxy.example.com:1080/"_s << true;
        QTest::newRow("https ipv6") << u"https://[::1]:3128"_s << true;
        QTest::newRow("upper scheme") << u"HTTP://proxy:80"_s << true;
        QTest::newRow("no scheme") << u"proxy.example.com:8080"_s << false;
        QTest::newRow("starts with separator") << u"://proxy:8080"_s << false;
        QTest::newRow("ftp") << u"ftp://proxy:21"_s << false;
        QTest::newRow("no port") << u"http://proxy.example.com"_s << false;
        QTest::newRow("empty port") << u"http://proxy.example.com:"_s << false;
        QTest::newRow("port 0") << u"http://proxy:0"_s << false;
        QTest::newRow("port 65536") << u"http://proxy:65536"_s << false;
        QTest::newRow("port sign") << u"http://proxy:+80"_s << false;
        QTest::newRow("path") << u"http://proxy:8080/path"_s << false;
        QTest::newRow("query") << u"http://proxy:8080?x=1"_s << false;
        QTest::newRow("fragment") << u"http://proxy:8080#x"_s << false;
        QTest::newRow("two at") << u"http://a@b@proxy:8080"_s << false;
        QTest::newRow("password only") << u"http://:secret@proxy:8080"_s << false;
        QTest::newRow("bad escape") << u"http://us%4ger:pw@proxy:8080"_s << false;
        QTest::newRow("tab") << u"http://proxy\t:8080"_s << false;
        QTest::newRow("nbsp") << u"http://proxy\u00A0:8080"_s << false;
        QTest::newRow("c1 control") << u"http://proxy\u0085x:8080"_s << false;
        QTest::newRow("bare ipv6") << u"http://::1:8080"_s << false;
        QTest::newRow("unclosed ipv6") << u"http://[::1:8080"_s << false;
        QTest::newRow("empty") << u"   "_s << false;
        QTest::newRow("host of 253") << u"http://"_s + QString(253, u'a') + u":80"_s << true;
        QTest::newRow("host of 254") << u"http://"_s + QString(254, u'a') + u":80"_s << false;
        QTest::newRow("10 KB") << u"http://"_s + QString(10240, u'a') + u":80"_s << false;
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(normalizeProxyUrl(text).has_value(), accepted);
    }

    void normalizeTrimsOnly()
    {
        QCOMPARE(normalizeProxyUrl(u"  HTTP://Proxy:8080  "_s), u"HTTP://Proxy:8080"_s);
        QCOMPARE(normalizeProxyUrl(std::nullopt), std::nullopt);
    }

    void mask()
    {
        QCOMPARE(maskProxyCredentials(u"http://proxy:8080"_s), u"http://proxy:8080"_s);
        QCOMPARE(maskProxyCredentials(u"http://user:secret@proxy:8080"_s), u"http://user:\u2022\u2022\u2022\u2022@proxy:8080"_s);
        QCOMPARE(maskProxyCredentials(u"socks5://token@proxy:1080/"_s), u"socks5://\u2022\u2022\u2022\u2022@proxy:1080/"_s);
        QCOMPARE(maskProxyCredentials(u"a:b@c@proxy:1"_s), u"a:\u2022\u2022\u2022\u2022@proxy:1"_s);
        QCOMPARE(maskProxyCredentials(u"http:///path"_s), u"http:///path"_s);
    }

    void configureClient()
    {
        QNetworkAccessManager client;
        configureHttpClientProxy(client, u"   "_s);
        QCOMPARE(client.proxy().type(), QNetworkProxy::DefaultProxy);
        QVERIFY_THROWS_EXCEPTION(UnsupportedOperationException,
                                 configureHttpClientProxy(client, u"socks5://proxy:1080"_s));
        QVERIFY_THROWS_EXCEPTION(TextFormatException, configureHttpClientProxy(client, u"http://proxy"_s));
        configureHttpClientProxy(client, u"http://us%20er:p%3Aw@[::1]:3128"_s);
        QCOMPARE(client.proxy().type(), QNetworkProxy::HttpProxy);
        QCOMPARE(client.proxy().hostName(), u"::1"_s);
        QCOMPARE(client.proxy().port(), quint16(3128));
        QCOMPARE(client.proxy().user(), u"us er"_s);
        QCOMPARE(client.proxy().password(), u"p:w"_s);
    }

    void resolver()
    {
        const auto settings = std::make_shared<ChangingProxySettings>();
        settings->rotation = {u"http://a:1"_s, u"http://b:2"_s};
        settings->single = u" http://single:3 "_s;
        ProxySnapshotResolver resolve(settings);
        QCOMPARE(captureProxyRoute(resolve).proxyUrl, u"http://a:1"_s);
        QCOMPARE(resolve.current(), u"http://b:2"_s);
        QCOMPARE(resolve.current(), u"http://a:1"_s);
        settings->rotation = {u"http://c:3"_s, u"http://a:1"_s};
        QCOMPARE(resolve.current(), u"http://c:3"_s);
        settings->rotation = {u"ftp://bad:1"_s};
        QCOMPARE(resolve.current(), std::nullopt);
        settings->rotation.clear();
        QCOMPARE(resolve.current(), u"http://single:3"_s);
        QCOMPARE(resolve.current(), u"http://single:3"_s);
        settings->single = u"http://nope"_s;
        QCOMPARE(resolve.current(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ProxySnapshotResolver(nullptr));
    }

    void ytdlpArguments()
    {
        QCOMPARE(ytdlpProxyArgs(u"http://proxy:8080"_s), (QStringList{u"--proxy"_s, u"http://proxy:8080"_s}));
        QVERIFY(ytdlpProxyArgs(u"http://user:pw@proxy:8080"_s).isEmpty());
        QVERIFY(ytdlpProxyArgs(QString()).isEmpty());
        QCOMPARE(ytdlpGeoBypassArgs(u" us "_s, true, Brand::korvel), (QStringList{u"--geo-bypass-country"_s, u"US"_s}));
        QCOMPARE(ytdlpGeoBypassArgs(u"USA"_s, true, Brand::korvel), QStringList{u"--geo-bypass"_s});
        QCOMPARE(ytdlpGeoBypassArgs(std::nullopt, true, Brand::korvel), QStringList{u"--geo-bypass"_s});
        QVERIFY(ytdlpGeoBypassArgs(u"US"_s, false, Brand::korvel).isEmpty());
        QVERIFY(ytdlpGeoBypassArgs(u"US"_s, true, Brand::dunvale).isEmpty());
    }
};

KORVEL_TEST_CLASS(ProxyUrlTest);
#include "tst_proxy_url.moc"
