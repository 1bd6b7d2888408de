/*
 * Tests the readers that take credentials out of an inbox request: sensitive headers, headers
 * scoped by site, a body to send again, plain headers and cookies. A reader either returns its
 * value or throws a BrowserFormatError, and readerRefusal() turns that into a code that a table
 * can compare. The limits are tested in pairs, the last accepted size beside the first refused
 * one. The cookie tests check the exact text of a Netscape cookie file, including tabs and line
 * ends, and which entries are left out of it.
 */
#include "features/browser/data/download_inbox_credentials.h"
#include "features/browser/domain/browser_format_error.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::browser::DownloadInboxCredentials;
using namespace Qt::Literals::StringLiterals;

namespace {

// The number in each name keeps the members distinct; repeated names would overwrite each other
// and the object would hold fewer than count.
Json manyMembers(int count, const Json& each) {
    Json object = Json::object();
    for (int i = 0; i < count; ++i)
        object["x-h" + std::to_string(i)] = each;
    return object;
}

// Every scope is a separate site with one valid header, so the number of scopes is the only thing
// that can be refused.
QByteArray scopesOf(int count) {
    Json all = Json::object();
    for (int i = 0; i < count; ++i)
        all["https://h" + std::to_string(i) + ".example"] = {{"authorization", "a"}};
    return QByteArray::fromStdString(all.dump());
}

// The scope's address is valid but its value is text where an object of headers belongs.
const QByteArray scopeOfText = "{\"https://a.example\":\"x\"}";

// The code the reader throws, empty when it reads the value.
template <class Read> QString readerRefusal(Read read) {
    // Only BrowserFormatError is caught. Any other exception escapes and fails the test, so it
    // cannot pass for a value that was read.
    try {
        read();
    } catch (const BrowserFormatError& error) {
        return error.code();
    }
    return {};
}

} // namespace

class DownloadInboxCredentialsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readers_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("code");
        const QString headers = u"sensitiveHeaders"_s;
        const QString scopes = u"requestHeaderScopes"_s;
        const QString post = u"sensitiveRequest"_s;
        // Null counts as a member that was not sent and is not refused, while an empty array,
        // tried further down, is.
        QTest::newRow("headers null") << headers << QByteArray("null") << QString();
        QTest::newRow("headers 128") << headers << QByteArray::fromStdString(manyMembers(128, "v").dump())
                                     << QString();
        QTest::newRow("headers 129") << headers << QByteArray::fromStdString(manyMembers(129, "v").dump())
                                     << u"sensitive_headers_invalid"_s;
        QTest::newRow("header number")
            << headers << QByteArray(R"({"authorization":1})") << u"sensitive_headers_invalid"_s;
        // One of the two headers is valid, but the bad name refuses the whole set. Dropping it
        // alone would send a request that lacks credentials the browser had used.
        QTest::newRow("header dropped") << headers << QByteArray(R"({"authorization":"a","bad name":"b"})")
                                        << u"sensitive_headers_invalid"_s;
        QTest::newRow("headers array") << headers << QByteArray("[]") << u"sensitive_headers_invalid"_s;
        QTest::newRow("scopes 32") << scopes << scopesOf(32) << QString();
        QTest::newRow("scopes 33") << scopes << scopesOf(33) << u"request_header_scopes_invalid"_s;
        QTest::newRow("scope not an object") << scopes << scopeOfText << u"request_header_scopes_invalid"_s;
        QTest::newRow("POST") << post << QByteArray(R"({"method":"POST","bodyBase64":"YT1i"})") << QString();
        QTest::newRow("GET") << post << QByteArray(R"({"method":"GET","bodyBase64":"YT1i"})")
                             << u"sensitive_request_invalid"_s;
        // The request may hold only the method and the body; an extra member refuses it even
        // though both required ones are correct.
        QTest::newRow("third member") << post << QByteArray(R"({"method":"POST","bodyBase64":"YT1i","x":1})")
                                      << u"sensitive_request_invalid"_s;
        QTest::newRow("body not text")
            << post << QByteArray(R"({"method":"POST","bodyBase64":5})") << u"sensitive_request_invalid"_s;
    }
    void readers() {
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, code);
        const Json parsed = Json::parse(value.toStdString());
        // The lambda delays the call until readerRefusal() can catch what it throws. Any member
        // name other than the first two goes to the request reader.
        QCOMPARE(readerRefusal([&] {
                     if (member == u"sensitiveHeaders"_s)
                         sensitiveHeadersForPayload(parsed);
                     else if (member == u"requestHeaderScopes"_s)
                         requestHeaderScopesForPayload(parsed);
                     else
                         sensitiveRequestForPayload(parsed);
                 }),
                 code);
    }

    // Plain headers reach the engines' requests as they stand: bounded, and
    // no entry may break a request line.
    void plainHeaders_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("kept"); // -1: refused
        // Plain headers are treated more mildly than sensitive ones: an array counts as no
        // headers, where the sensitive reader refuses it.
        QTest::newRow("not an object") << QByteArray("[1]") << 0;
        // Only "a" is kept. An empty text, a number and a null are each dropped without refusing
        // the rest, so four members become one.
        QTest::newRow("empty and non-text dropped") << QByteArray(R"({"a":"1","b":"","c":2,"d":null})") << 1;
        QTest::newRow("128 members") << QByteArray::fromStdString(manyMembers(128, "v").dump()) << 128;
        QTest::newRow("129 members") << QByteArray::fromStdString(manyMembers(129, "v").dump()) << -1;
        // Two members are far below the limit of 128, but their values add up to 140,000 bytes, so
        // it is the size bound that refuses them.
        QTest::newRow("too many bytes")
            << QByteArray::fromStdString(manyMembers(2, std::string(70'000, 'v')).dump()) << -1;
        // The raw string keeps the backslash, so the JSON parser produces a real line feed inside
        // the value. Sent on as it stands, that would start a new header line.
        QTest::newRow("line feed") << QByteArray(R"({"referer":"a\nb"})") << -1;
        QTest::newRow("carriage return in name") << QByteArray(R"({"x\ry":"a"})") << -1;
        QTest::newRow("NUL") << QByteArray(R"({"referer":"a\u0000"})") << -1;
    }
    void plainHeaders() {
        QFETCH(QByteArray, value);
        QFETCH(int, kept);
        const Json parsed = Json::parse(value.toStdString());
        if (kept < 0) {
            QCOMPARE(readerRefusal([&] { plainHeadersForPayload(parsed); }), u"sensitive_headers_invalid"_s);
            return;
        }
        QCOMPARE(plainHeadersForPayload(parsed).size(), kept);
    }

    // The same cookie list is paired in turn with headers, with the flag, and with scoped headers,
    // and each one alone is enough for a conflict. An empty list conflicts with nothing, and a
    // list by itself is allowed.
    void aCookieListGoesAlone() {
        const Json cookies = Json::parse(R"([{"name":"a","value":"b","domain":"x.example"}])");
        const HeaderMap headers{{u"authorization"_s, u"a"_s}};
        QCOMPARE(readerRefusal([&] { validateCookieContextExclusivity(cookies, false, headers); }),
                 u"conflicting_cookie_contexts"_s);
        QCOMPARE(readerRefusal([&] { validateCookieContextExclusivity(cookies, true, {}); }),
                 u"conflicting_cookie_contexts"_s);
        QCOMPARE(
            readerRefusal([&] {
                validateCookieContextExclusivity(cookies, false, {}, {{u"https://x.example"_s, headers}});
            }),
            u"conflicting_cookie_contexts"_s);
        QCOMPARE(readerRefusal([&] { validateCookieContextExclusivity(Json::array(), true, headers); }),
                 QString());
        QCOMPARE(readerRefusal([&] { validateCookieContextExclusivity(cookies, false, {}); }), QString());
    }

    void netscapeText() {
        // The first two cookies are written and the other four are left out: a tab in the value
        // would shift the columns, a domain is empty, a path does not start with a slash, and the
        // last entry is no object.
        const Json cookies = Json::parse(R"([
            {"name":"sid","value":"v1","domain":".example.com","path":"/a","secure":true,"httpOnly":true,"expirationDate":1700000000.9},
            {"name":"plain","value":7,"domain":"host.example"},
            {"name":"tab","value":"a\tb","domain":"x.example"},
            {"name":"nodomain","value":"v","domain":""},
            {"name":"badpath","value":"v","domain":"x.example","path":"x"},
            "not an object"
        ])");
        // The first line shows the httpOnly prefix, TRUE for the leading dot of the domain, and
        // the expiry cut from 1700000000.9 to whole seconds. The second shows what missing members
        // become: path /, not secure, expiry 0. Its number 7 is written as text.
        QCOMPARE(netscapeCookies(cookies),
                 std::optional(u"# Netscape HTTP Cookie File\n"
                               "#HttpOnly_.example.com\tTRUE\t/a\tTRUE\t1700000000\tsid\tv1\n"
                               "host.example\tFALSE\t/\tFALSE\t0\tplain\t7\n"_s));
        // When no cookie survives there is no text at all, not a file with only the heading line,
        // so a caller can tell that there is nothing to write.
        QCOMPARE(netscapeCookies(Json::parse(R"([{"name":"tab","value":"a\tb","domain":"x.example"}])")),
                 std::nullopt);
        QCOMPARE(netscapeCookies(Json::array()), std::nullopt);
        QCOMPARE(netscapeCookies(Json::object()), std::nullopt);
    }

    // A page may send any JSON number as the expiry; one beyond 64 bits is held at the nearest end.
    void netscapeExpiryOutOfRange_data() {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("written");
        // A float is held at 2^63 - 1024, the largest double below 2^63, because 2^63 itself no
        // longer fits into a signed 64-bit integer.
        QTest::newRow("huge float") << u"1.8e33"_s << u"9223372036854774784"_s;
        QTest::newRow("huge negative float") << u"-1.8e33"_s << u"-9223372036854774784"_s;
        // This number is parsed as an unsigned integer and not as a float, so it can be held at
        // the exact maximum, 2^63 - 1. That is why the two upper ends differ.
        QTest::newRow("huge unsigned") << u"18446744073709551615"_s << u"9223372036854775807"_s;
        QTest::newRow("negative integer") << u"-5"_s << u"-5"_s;
    }

    void netscapeExpiryOutOfRange() {
        QFETCH(QString, expiry);
        QFETCH(QString, written);
        // The expiry is put into the JSON as bare text, so the parser itself picks float, unsigned
        // or signed, just as it would for a number sent by a page.
        const Json cookies = Json::parse(
            (uR"([{"name":"n","value":"v","domain":"x.example","expirationDate":)"_s + expiry + u"}]"_s).toStdString());
        QCOMPARE(netscapeCookies(cookies),
                 std::optional(u"# Netscape HTTP Cookie File\nx.example\tFALSE\t/\tFALSE\t"_s + written +
                               u"\tn\tv\n"_s));
    }
};

// Registration stands outside the class, and the moc include follows it because that generated
// code needs the full class definition above.
KORVEL_TEST_CLASS(DownloadInboxCredentialsTest);

#include "tst_download_inbox_credentials.moc"
