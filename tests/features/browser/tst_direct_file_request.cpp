/*
 * Checks the helpers that turn a direct file payload into something to download: whether an
 * address may be fetched, which file name and media type it gets, and which browser cookies go
 * with it. The tests are tables that call these functions directly, without a folder, queue or
 * network. Time is passed in as a fixed value, so cookie expiry gives the same answer on every
 * run. The media type is looked up from the name the first helper chose, so those two are tested
 * as a chain.
 */
#include "core/utils/json_fields.h"
#include "features/browser/data/direct_file_request.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::browser::DirectFileRequest;
using namespace Qt::Literals::StringLiterals;

namespace {

// In seconds this is 1,700,000,000, which lies between the two expiry dates used below:
// 1,600,000,000 has passed and 1,800,000,000 has not.
const Instant now = fromMillisecondsSinceEpoch(1'700'000'000'000);

// The expiry is in seconds, unlike the millisecond clock above. Zero stands for a cookie without
// an end date, and such a cookie must still be sent. The value is "v" throughout, so only the
// names tell cookies apart in the header.
Json cookie(const char* name, const char* domain, const char* path = "/", bool secure = false,
            double expires = 0) {
    return {{"name", name}, {"value", "v"},     {"domain", domain},
            {"path", path}, {"secure", secure}, {"expirationDate", expires}};
}

const QString site = u"https://"_s;

} // namespace

class DirectFileRequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void safeUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << site + u"cdn.example/a.mp4"_s << true;
        QTest::newRow("http with query") << u"http://cdn.example/a.mp4?x=1"_s << true;
        // An at sign is refused only where it ends user information, before the host. In the path
        // it is an ordinary character.
        QTest::newRow("at sign in path") << site + u"cdn.example/@user/a.mp4"_s << true;
        QTest::newRow("user information") << site + u"me:pw@cdn.example/a.mp4"_s << false;
        // The user name is empty here but the at sign is still there, so a check that only asks
        // for a non-empty name would let this through.
        QTest::newRow("empty user information") << site + u"@cdn.example/a.mp4"_s << false;
        QTest::newRow("fragment") << site + u"cdn.example/a.mp4#t=1"_s << false;
        QTest::newRow("ftp") << u"ftp://cdn.example/a.mp4"_s << false;
        QTest::newRow("no host") << u"https:///a.mp4"_s << false;
        QTest::newRow("about:blank") << u"about:blank"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void safeUrls() {
        QFETCH(QString, url);
        QFETCH(bool, safe);
        QCOMPARE(isSafeDirectUrl(url), safe);
    }

    void fileNames_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type"); // -1: none
        // The name is trimmed but keeps its upper-case extension, while the media type lookup
        // ignores case: " clip.MP4 " gives clip.MP4 and video.
        QTest::newRow("upper-case extension") << QByteArray(R"({"filename":" clip.MP4 ","url":"u"})")
                                              << u"clip.MP4"_s << int(DirectMediaType::video);
        QTest::newRow("name without extension")
            << QByteArray("{\"filename\":\"report\",\"url\":\"https://h.example/x/data.bin\"}")
            << u"data.bin"_s << -1;
        QTest::newRow("title") << QByteArray("{\"title\":\"Song.flac\",\"url\":\"https://h.example/\"}")
                               << u"Song.flac"_s << int(DirectMediaType::audio);
        // With no name, no title and no last path part, the fixed name "download" is used, and it
        // has no media type.
        QTest::newRow("nothing") << QByteArray("{\"url\":\"https://h.example/\"}") << u"download"_s << -1;
        // The slash at the end is skipped and the escape decoded, so the last real segment
        // my%20pic.png becomes "my pic.png".
        QTest::newRow("escaped segment") << QByteArray("{\"url\":\"https://h.example/a/my%20pic.png/\"}")
                                         << u"my pic.png"_s << int(DirectMediaType::image);
        // There is no address to fall back on, so the name stays as given, but its long extension
        // yields no media type.
        QTest::newRow("nine-character extension")
            << QByteArray(R"({"filename":"a.abcdefghi"})") << u"a.abcdefghi"_s << -1;
        // A dot at the very start does not begin an extension, so ".vtt" counts as a name without
        // one and the address supplies s.vtt.
        QTest::newRow("leading dot only")
            << QByteArray("{\"filename\":\".vtt\",\"url\":\"https://h.example/s.vtt\"}") << u"s.vtt"_s
            << int(DirectMediaType::subtitle);
    }
    void fileNames() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, name);
        QFETCH(int, type);
        const QString given = directFilenameForPayload(Json::parse(payload.toStdString()));
        QCOMPARE(given, name);
        const std::optional<DirectMediaType> media = directMediaTypeForFilename(given);
        QCOMPARE(media ? int(*media) : -1, type);
    }

    // A missing member is passed over in favour of the next source, but a number in its place
    // throws, so a malformed request is not quietly given some other name.
    void aMemberThatIsNoTextIsATypeError() {
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError,
                                 directFilenameForPayload(Json::parse(R"({"filename":5})")));
    }

    void cookiesGoWhereABrowserSendsThem_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("header");
        QTest::newRow("the domain itself") << site + u"d.example/"_s << u"dom=v; host=v; root=v"_s;
        // Only the cookie with a leading dot reaches subdomains; host and root name d.example
        // without one and stay with that exact host.
        QTest::newRow("a subdomain") << site + u"a.d.example/"_s << u"dom=v"_s;
        QTest::newRow("ends in D without the dot") << site + u"xd.example/"_s << QString();
        QTest::newRow("path itself") << site + u"d.example/videos"_s << u"dom=v; host=v; root=v; path=v"_s;
        QTest::newRow("below the path")
            << site + u"d.example/videos/a.mp4"_s << u"dom=v; host=v; root=v; path=v"_s;
        // A path matches at a slash boundary: /videos covers /videos and /videos/a.mp4, but not
        // /videosx.
        QTest::newRow("not a path prefix") << site + u"d.example/videosx"_s << u"dom=v; host=v; root=v"_s;
        // The root cookie is marked secure, so it drops out over plain http.
        QTest::newRow("plain http") << u"http://d.example/"_s << u"dom=v; host=v"_s;
    }
    void cookiesGoWhereABrowserSendsThem() {
        QFETCH(QString, url);
        QFETCH(QString, header);
        // The header keeps the order of this array. "D.example" must match in spite of its
        // capital. The last three entries must never show up: one has expired, one has a semicolon
        // in its name that would split the header, and one is not an object.
        const Json cookies = Json::array({cookie("dom", ".d.example"), cookie("host", "d.example"),
                                          cookie("root", "D.example", "/", true, 1'800'000'000),
                                          cookie("path", "d.example", "/videos"),
                                          cookie("old", ".d.example", "/", false, 1'600'000'000),
                                          cookie("bad;name", ".d.example"), "text"});
        // No header and an empty header both compare as an empty string here, so the row that
        // expects nothing does not tell them apart.
        QCOMPARE(directCookieHeaderForUrl(cookies, url, now).value_or(QString()), header);
    }
};

KORVEL_TEST_CLASS(DirectFileRequestTest);

#include "tst_direct_file_request.moc"
