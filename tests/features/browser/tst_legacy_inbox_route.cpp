/*
 * Hands flat requests, those without an envelope, to the inbox and checks what the legacy route
 * passes on to its downloads, what it refuses and which URL it picks as the target. A request that
 * passes is answered "extraction_started" before the download starts, so a later failure cannot
 * change the answer; a refused one starts nothing. Most tests read the ack that CompanionHandoffs
 * returns and then the `started` list, while the choice of target is tested directly on the
 * route's static function.
 */
#include "features/browser/companion_handoffs_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// One id is enough, as each test and each data row builds a fresh fixture that has not taken it
// yet.
const QString legacyHandoff = u"Flat-0001_abc"_s;

// Compared byte for byte with the ack file, so the order of the members is part of the check.
QByteArray legacyAck(const char* status, const char* code) {
    return "{\"v\":1,\"id\":\"" + legacyHandoff.toLatin1() + "\",\"status\":\"" + status + "\",\"code\":\"" + code + "\"}";
}

// The number in each name keeps the headers apart; equal names would fall together when parsed and
// spoil the count. A count of 129 gives x-h0 to x-h128, and 0 gives an empty object.
QString manyHeaders(int count) {
    QStringList members;
    for (int i = 0; i < count; ++i)
        members << u"\"x-h%1\":\"v\""_s.arg(i);
    return u"{"_s + members.join(u',') + u"}"_s;
}

} // namespace

class LegacyInboxRouteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The request is answered "extraction_started" and handed on with the
    // page it came from as its referer, its headers merged, the cookie
    // text written from the browser's list; the claim goes.
    void aFlatRequestIsHandedOnWithItsPage() {
        CompanionHandoffs companion;
        // The header x-n has a number for its value and is left out without a word, so only Accept
        // arrives. Among the sensitive headers a number refuses the whole request, as a row below
        // shows.
        const QByteArray answer = companion.hand(
            "{\"url\":\"https://cdn.example.org/v.mp4\",\"pageUrl\":\"https://blog.example.org/p\",\"title\":\"T\",\"headers\":{\"Accept\":\"video/*\",\"x-n\":3},\"cookies\":[{\"name\":\"s\",\"value\":\"1\",\"domain\":\"cdn.example.org\",\"path\":\"/\"}]}",
            legacyHandoff);
        QCOMPARE(answer, legacyAck("processing", "extraction_started"));
        QCOMPARE(companion.legacy->started.size(), 1);
        // The reference points into the fixture's list and is good only as long as `companion`
        // lives.
        const LegacyInboxDownload& download = companion.legacy->started.first();
        QCOMPARE(download.target, u"https://cdn.example.org/v.mp4"_s);
        // The request names no kind, and "page" is what it gets.
        QCOMPARE(download.kind, u"page"_s);
        QCOMPARE(download.headers, (HeaderMap{{u"Accept"_s, u"video/*"_s}}));
        QVERIFY(download.cookies && download.cookies->contains(u"cdn.example.org"_s));
        QVERIFY(download.context);
        QCOMPARE(download.context->referer, u"https://blog.example.org/p"_s);
        QCOMPARE(download.context->title, std::optional(u"T"_s));
        // Ordinary headers go into `headers`; there were no sensitive headers or scopes here to
        // file under an origin.
        QVERIFY(!download.context->headersByOrigin);
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("code");
        const QByteArray invalid("sensitive_headers_invalid");
        QTest::newRow("no url") << QByteArray("{\"pageUrl\":\"https://a.example/\"}") << QByteArray("download_url_missing");
        // An empty url is answered like a missing one.
        QTest::newRow("empty url") << QByteArray("{\"url\":\"\"}") << QByteArray("download_url_missing");
        QTest::newRow("a POST of a page")
            << QByteArray("{\"url\":\"https://a.example/m\",\"sensitiveRequest\":{\"method\":\"POST\",\"bodyBase64\":\"YQ==\"}}")
            << invalid;
        // The scope names the URL's own origin and is refused all the same, because the request is
        // for a page. With the kind "hls" the same scope passes, as in contextsThatPass.
        QTest::newRow("scopes of a page")
            << QByteArray("{\"url\":\"https://a.example/m\",\"requestHeaderScopes\":{\"https://a.example\":{\"x-t\":\"1\"}}}")
            << invalid;
        // Being a manifest is not enough: the scope must also be of the manifest's own origin, and
        // b.example is not a.example.
        QTest::newRow("scopes of another origin")
            << QByteArray("{\"url\":\"https://a.example/m\",\"kind\":\"hls\",\"requestHeaderScopes\":{\"https://b.example\":{\"x-t\":\"1\"}}}")
            << invalid;
        QTest::newRow("129 sensitive headers")
            << ("{\"url\":\"https://a.example/m\",\"sensitiveHeaders\":" + manyHeaders(129).toUtf8() + "}") << invalid;
        QTest::newRow("a number for a header")
            << QByteArray("{\"url\":\"https://a.example/m\",\"sensitiveHeaders\":{\"authorization\":5}}") << invalid;
        QTest::newRow("cookies beside headers")
            << QByteArray("{\"url\":\"https://a.example/m\",\"sensitiveHeaders\":{\"authorization\":\"Bearer t\"},\"cookies\":[{\"name\":\"s\",\"value\":\"1\",\"domain\":\"a.example\"}]}")
            << invalid;
        // An ftp URL gives no origin the headers could be tied to, which has a code of its own.
        QTest::newRow("headers without an origin")
            << QByteArray("{\"url\":\"ftp://a.example/m\",\"sensitiveHeaders\":{\"authorization\":\"Bearer t\"}}")
            << QByteArray("sensitive_header_scope_invalid");
    }
    void refusals() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, code);
        CompanionHandoffs companion;
        QCOMPARE(companion.hand(request, legacyHandoff), legacyAck("rejected", code.constData()));
        // A refusal comes before the start, so there is no download left to undo.
        QVERIFY(companion.legacy->started.isEmpty());
    }

    // What passes beside the refusals above: scopes of the manifest's own
    // origin, an empty cookie list beside headers, which then go by origin.
    void contextsThatPass_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("origins");
        QTest::newRow("manifest scope")
            << QByteArray("{\"url\":\"https://a.example/m.m3u8\",\"kind\":\"hls\",\"requestHeaderScopes\":{\"https://a.example\":{\"x-t\":\"1\"}}}")
            << QStringList{u"https://a.example"_s};
        // An empty list counts as no cookies, so it does not clash with the headers as a filled
        // one does above.
        QTest::newRow("empty cookies beside headers")
            << QByteArray("{\"url\":\"https://a.example/m\",\"sensitiveHeaders\":{\"authorization\":\"Bearer t\"},\"cookies\":[]}")
            << QStringList{u"https://a.example"_s};
    }
    void contextsThatPass() {
        QFETCH(QByteArray, request);
        QFETCH(QStringList, origins);
        CompanionHandoffs companion;
        QCOMPARE(companion.hand(request, legacyHandoff), legacyAck("processing", "extraction_started"));
        QCOMPARE(companion.legacy->started.size(), 1);
        const LegacyInboxDownload& download = companion.legacy->started.first();
        QVERIFY(download.context && download.context->headersByOrigin);
        QCOMPARE(download.context->headersByOrigin->keys(), origins);
        QVERIFY(!download.cookies);
    }

    // A YouTube page's cookies stay behind, and a native site's URL is
    // extracted as it stands, with no page context of the browser's.
    void aYoutubePageGivesNoCookies() {
        // The request is built like the flat one at the top, with a page and a cookie for its own
        // site, yet neither cookies nor context are passed on. The site of the URL makes the
        // difference.
        CompanionHandoffs companion;
        QCOMPARE(companion.hand("{\"url\":\"https://www.youtube.com/watch?v=abcdefghijk\",\"pageUrl\":\"https://m.youtube.com/watch?v=abcdefghijk\",\"cookies\":[{\"name\":\"s\",\"value\":\"1\",\"domain\":\".youtube.com\"}]}",
                                legacyHandoff),
                 legacyAck("processing", "extraction_started"));
        const LegacyInboxDownload& download = companion.legacy->started.first();
        QVERIFY(!download.cookies);
        QCOMPARE(download.target, u"https://www.youtube.com/watch?v=abcdefghijk"_s);
        QVERIFY(!download.context);
    }

    void targets_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        const QString media = u"https://cdn.example.org/m.mp4"_s;
        // The last segment runs from a to t, 20 letters; the row after it stops at s, which makes
        // 19. The page becomes the target from 20 on, and below that the media URL stays.
        const QString twenty = u"https://blog.example.org/a/abcdefghijklmnopqrst"_s;
        QTest::newRow("a page segment of 20") << media << twenty << u"page"_s << twenty;
        QTest::newRow("a page segment of 19") << media << u"https://blog.example.org/a/abcdefghijklmnopqrs"_s << u"page"_s
                                              << media;
        // "v.HTML" has only 6 characters, so the ending alone makes the page the target, whatever
        // its case.
        QTest::newRow("an .html page") << media << u"https://blog.example.org/v.HTML"_s << u"page"_s
                                       << u"https://blog.example.org/v.HTML"_s;
        // A manifest is itself what is to be downloaded, so it stays the target even beside a page
        // that would otherwise win.
        QTest::newRow("a manifest") << media << twenty << u"hls"_s << media;
        // The segment has its 20 letters, but a page on this host does not replace the media URL.
        QTest::newRow("a vimeo page") << media << u"https://player.vimeo.com/abcdefghijklmnopqrst"_s << u"page"_s
                                      << media;
        QTest::newRow("a blank page") << media << u"about:blank"_s << u"page"_s << media;
        QTest::newRow("no page") << media << QString() << u"page"_s << media;
    }
    void targets() {
        QFETCH(QString, url);
        QFETCH(QString, page);
        QFETCH(QString, kind);
        QFETCH(QString, target);
        // The choice depends on these three texts alone, so no inbox or fixture is needed.
        QCOMPARE(LegacyInboxRoute::legacyTargetForPayload(url, page, kind), target);
    }

    // Once answered, a failed start is only logged; a member of the wrong
    // type is no request at all and leaves its claim for a later take-over.
    void failuresAfterTheAnswer() {
        CompanionHandoffs started;
        // The start throws only after the ack was written, so the companion still reads
        // "extraction_started".
        started.legacy->throws = true;
        QCOMPARE(started.hand("{\"url\":\"https://a.example/m\"}", legacyHandoff),
                 legacyAck("processing", "extraction_started"));

        CompanionHandoffs mistyped;
        // Written and linked by hand, because the exception has to reach the check below and there
        // will be no ack to return.
        QVERIFY(mistyped.write(legacyHandoff + u".json"_s, "{\"url\":7}"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 waitTask(mistyped.handler->handle(Uri::parse(u"korvel://download?id="_s + legacyHandoff))));
        // The JSON can be read, so this is not the handler's payload_read_failed: the error leaves
        // handle() with the claim made and nothing answered.
        QVERIFY(!mistyped.has(legacyHandoff + u".ack.json"_s));
        QVERIFY(mistyped.has(legacyHandoff + u".claimed"_s));
    }
};

KORVEL_TEST_CLASS(LegacyInboxRouteTest);
#include "tst_legacy_inbox_route.moc"
