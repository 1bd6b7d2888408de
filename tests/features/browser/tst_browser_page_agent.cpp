/*
 * Tests the flags that switch site adapters on or off and the parser for the media status a page
 * sends. A status is taken whole or refused whole, judged by its keys, ranges, page address, token
 * and size.
 */
#include "features/browser/domain/browser_media_agent_policy.h"
#include "features/browser/domain/web_view_media_extension_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString statusToken = u"0f8c2d4e-1b3a-4c5d-8e9f-a0b1c2d3e4f5"_s;

// The body goes in raw after the last value, so it has to be empty or begin with a comma.
QString status(const QString& body) {
    return u"{\"version\":1,\"count\":3,\"pageUrl\":\"https://site.test/v/1#top\",\"bridgeToken\":\""_s + statusToken +
           u"\""_s + body + u"}"_s;
}

} // namespace

class BrowserPageAgentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDefaultPolicyRunsEveryAdapterInOrder() {
        // Compares the dumped text, so the order of the keys is checked along with their values. A
        // disabled adapter, further down, keeps its key and turns false.
        QCOMPARE(QString::fromStdString(BrowserMediaAgentPolicy{}.adapterFlags().dump()),
                 uR"({"youtube":true,"tiktok":true,"instagram":true,"facebook":true,"x":true,"vimeo":true})"_s);
        BrowserMediaAgentPolicy policy;
        policy.disabledAdapters.insert(u"x"_s);
        QCOMPARE(policy.adapterFlags()["x"].get<bool>(), false);
    }

    void aStatusIsReadOnlyWhole_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        const QString base = u"{\"version\":%1,\"count\":%2,\"pageUrl\":\"%3\",\"bridgeToken\":\"%4\"%5}"_s;
        // Version and count are passed as text so that a row can write 2.5 or -1. The single arg
        // call fills in all values in one pass, so placeholders inside a value are left alone. An
        // expected count of -1 stands for a refused status.
        const auto make = [&](const QString& version, const QString& count, const QString& page,
                              const QString& bridge = statusToken, const QString& extra = {}) {
            return base.arg(version, count, page, bridge, extra);
        };
        QTest::newRow("accepted, fragment dropped") << status({}) << 3;
        QTest::newRow("none found") << make(u"1"_s, u"0"_s, u"http://site.test/"_s) << 0;
        QTest::newRow("the most") << make(u"1"_s, u"512"_s, u"https://site.test/"_s) << 512;
        QTest::newRow("count 513") << make(u"1"_s, u"513"_s, u"https://site.test/"_s) << -1;
        QTest::newRow("negative count") << make(u"1"_s, u"-1"_s, u"https://site.test/"_s) << -1;
        QTest::newRow("fractional count") << make(u"1"_s, u"2.5"_s, u"https://site.test/"_s) << -1;
        QTest::newRow("version 2") << make(u"2"_s, u"1"_s, u"https://site.test/"_s) << -1;
        QTest::newRow("an extra key") << status(u",\"more\":1"_s) << -1;
        QTest::newRow("ftp page") << make(u"1"_s, u"1"_s, u"ftp://site.test/"_s) << -1;
        QTest::newRow("user info") << make(u"1"_s, u"1"_s, u"https://me@site.test/"_s) << -1;
        QTest::newRow("no host") << make(u"1"_s, u"1"_s, u"https:///path"_s) << -1;
        QTest::newRow("another tab's statusToken") << make(u"1"_s, u"1"_s, u"https://site.test/"_s, u"other"_s) << -1;
        QTest::newRow("no page") << u"{\"version\":1,\"count\":1,\"bridgeToken\":\""_s + statusToken + u"\"}"_s << -1;
        QTest::newRow("an array") << u"[1]"_s << -1;
        QTest::newRow("not JSON") << u"{version:1"_s << -1;
        // Padding inside the page address brings the text to 4,097 bytes.
        const QString padded = make(u"1"_s, u"1"_s, u"https://site.test/?p="_s);
        QTest::newRow("4,097 bytes")
            << make(u"1"_s, u"1"_s, u"https://site.test/?p="_s + QString(4097 - padded.size(), u'a')) << -1;
        QTest::newRow("4,096 bytes")
            << make(u"1"_s, u"1"_s, u"https://site.test/?p="_s + QString(4096 - padded.size(), u'a')) << 1;
    }
    void aStatusIsReadOnlyWhole() {
        QFETCH(QString, message);
        QFETCH(int, count);
        const auto read = WebViewMediaExtensionService::parseCatalogStatus(message, statusToken);
        QCOMPARE(read ? read->count : -1, count);
        // Of the accepted rows, the first alone carries a fragment, which must be gone from the
        // address.
        if (read && message == status({}))
            QCOMPARE(read->pageUrl.toString(), u"https://site.test/v/1"_s);
    }

    // A tab without a statusToken takes no status; a decoded one is measured as
    // its compact text.
    void aStatusNeedsTheTabsTokenAndItsSize() {
        QVERIFY(!WebViewMediaExtensionService::parseCatalogStatus(status({}), std::nullopt));
        Json decoded = Json::parse(status({}).toStdString());
        QVERIFY(WebViewMediaExtensionService::parseCatalogStatus(decoded, statusToken));
        // The other fields stay valid; 4,096 letters plus the 110 bytes around them make 4,206, so
        // the size alone causes the refusal.
        decoded["pageUrl"] = "https://site.test/?p=" + std::string(4096, 'a');
        QVERIFY(!WebViewMediaExtensionService::parseCatalogStatus(decoded, statusToken));
    }
};

KORVEL_TEST_CLASS(BrowserPageAgentTest);

#include "tst_browser_page_agent.moc"
