/*
 * Checks how addresses are reduced to keys for comparing and for caching, and how the URL parser
 * and its readers cope with damaged input. normalize() and extractionCacheKey() differ in what
 * they drop, so their tables should be read side by side. Percent escapes that are not valid UTF-8
 * make the plain query reader throw; the safe readers and repairedQuery() put U+FFFD in their
 * place. One test feeds broken input to these functions and requires only that nothing throws.
 */
#include "core/utils/url/safe_uri.h"
#include "core/utils/url/url_normalizer.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class UrlNormalizerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalize_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << u"   "_s << QString();
        // Scheme and host are put in lower case; www, the default port 443, the slash at the end
        // of the path and the fragment are dropped; parameters are sorted by name. The case of
        // path and parameters stays.
        QTest::newRow("canonical parts")
            << u"  HTTPS://WWW.Example.COM:443/Some/Path/?b=2&A=1#frag "_s << u"https://example.com/Some/Path?A=1&b=2"_s;
        // The root with and without its slash gives two different keys, and same() tells them
        // apart as well.
        QTest::newRow("root keeps slash") << u"https://example.com/"_s << u"https://example.com/"_s;
        QTest::newRow("root without slash") << u"https://example.com"_s << u"https://example.com"_s;
        QTest::newRow("http 8080 kept") << u"http://example.com:8080/a"_s << u"http://example.com:8080/a"_s;
        QTest::newRow("https 8080 kept") << u"https://example.com:8080/a"_s << u"https://example.com:8080/a"_s;
        // http and https keep 8080 above, but ftp loses its port here. extractionCacheKey() keeps
        // it.
        QTest::newRow("ftp port dropped") << u"ftp://example.com:2121/a"_s << u"ftp://example.com/a"_s;
        // UTM_Source is dropped despite its capitals; extractionCacheKey() goes by the exact
        // spelling.
        QTest::newRow("tracking any case") << u"https://a.com/p?UTM_Source=x&id=1&fbclid=2"_s << u"https://a.com/p?id=1"_s;
        // t and s are judged by site: Vimeo keeps t while Twitch and X lose it, and s is dropped
        // on X but kept on YouTube.
        QTest::newRow("t kept elsewhere") << u"https://vimeo.com/1?t=5"_s << u"https://vimeo.com/1?t=5"_s;
        QTest::newRow("t dropped on twitch") << u"https://www.twitch.tv/v/1?t=5"_s << u"https://twitch.tv/v/1"_s;
        // x.com is also rewritten to twitter.com, so both hosts give one key.
        QTest::newRow("s dropped on x") << u"https://x.com/u/status/1?s=20&t=abc"_s
                                        << u"https://twitter.com/u/status/1"_s;
        QTest::newRow("s kept on youtube") << u"https://youtube.com/watch?v=abc&s=1"_s
                                           << u"https://youtube.com/watch?s=1&v=abc"_s;
        // Short links, shorts and embeds become the watch address of the same id and lose their
        // other parameters, so one video has one key.
        QTest::newRow("short link") << u"https://youtu.be/dQw4w9WgXcQ?t=42"_s
                                    << u"https://youtube.com/watch?v=dQw4w9WgXcQ"_s;
        QTest::newRow("shorts on music") << u"https://music.youtube.com/shorts/dQw4w9WgXcQ"_s
                                         << u"https://youtube.com/watch?v=dQw4w9WgXcQ"_s;
        QTest::newRow("embed on m") << u"https://m.youtube.com/embed/dQw4w9WgXcQ?si=zz"_s
                                    << u"https://youtube.com/watch?v=dQw4w9WgXcQ"_s;
        QTest::newRow("m subdomain") << u"https://m.youtube.com/watch?v=abc&feature=share&si=x"_s
                                     << u"https://youtube.com/watch?v=abc"_s;
        QTest::newRow("m facebook") << u"https://m.facebook.com/story"_s << u"https://facebook.com/story"_s;
        // Parameters are sorted by name, but repeats keep their order: z=2 stays ahead of z=1. A k
        // without an equals sign is written as k=.
        QTest::newRow("no equals and repeats") << u"https://a.com/?k&z=2&a=1&z=1"_s << u"https://a.com/?a=1&k=&z=2&z=1"_s;
        // Values are written decoded, with %20 and + both as a blank, so the result is a key to
        // compare rather than an address to open.
        QTest::newRow("decoded values") << u"https://a.com/?q=b%20c&r=x+y"_s << u"https://a.com/?q=b c&r=x y"_s;
        // %E9 followed by a plain letter is not valid UTF-8. Such a query is kept as written, and
        // even utm_source stays in it.
        QTest::newRow("latin1 escapes raw") << u"https://a.com/?z=%E9t%E9&utm_source=1"_s
                                            << u"https://a.com/?z=%E9t%E9&utm_source=1"_s;
        // Without a scheme and host the fragment is cut and the rest put in lower case, path
        // included.
        QTest::newRow("no host") << u"Example.COM/Path#Top"_s << u"example.com/path"_s;
        QTest::newRow("bare word") << u"Hello"_s << u"hello"_s;
        QTest::newRow("user info dropped") << u"https://user:pw@a.com/x"_s << u"https://a.com/x"_s;
    }
    void normalize()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(UrlNormalizer::normalize(input), expected);
    }

    void sameNeedsNonEmptyKeys()
    {
        // Missing and blank addresses have an empty key and never match, not even each other;
        // otherwise any two items without an address would count as the same.
        QVERIFY(!UrlNormalizer::same(std::nullopt, std::nullopt));
        QVERIFY(!UrlNormalizer::same(u" "_s, u" "_s));
        QVERIFY(!UrlNormalizer::same(u"https://a.com"_s, std::nullopt));
        QVERIFY(UrlNormalizer::same(u"https://youtu.be/dQw4w9WgXcQ"_s,
                                    u"https://www.youtube.com/shorts/dQw4w9WgXcQ"_s));
        QVERIFY(!UrlNormalizer::same(u"https://a.com/"_s, u"https://a.com"_s));
        QCOMPARE(UrlNormalizer::normalize(std::nullopt), QString());
    }

    void extractionCacheKey_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Cache keys carry the www that normalize() drops.
        const QString watch = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
        // Once an id is found it alone makes the key, so list and t go. Without an id, as in the
        // playlist row, list stays and si, t and feature are removed.
        QTest::newRow("watch with list") << u"https://youtube.com/watch?v=dQw4w9WgXcQ&list=PL1&t=3"_s << watch;
        QTest::newRow("short link") << u"https://youtu.be/dQw4w9WgXcQ?si=a"_s << watch;
        QTest::newRow("shorts") << u"https://m.youtube.com/shorts/dQw4w9WgXcQ"_s << watch;
        QTest::newRow("embed") << u"https://www.youtube.com/embed/dQw4w9WgXcQ?start=2"_s << watch;
        QTest::newRow("v path") << u"https://youtube.com/v/dQw4w9WgXcQ"_s << watch;
        QTest::newRow("no id keeps params") << u"https://youtube.com/playlist?list=PL1&si=x&t=4&feature=y"_s
                                            << u"https://www.youtube.com/playlist?list=PL1"_s;
        QTest::newRow("x alias") << u"https://x.com/u/status/1/?s=20"_s << u"https://twitter.com/u/status/1"_s;
        QTest::newRow("facebook www") << u"https://m.facebook.com/v?b=2&a=1"_s << u"https://www.facebook.com/v?a=1&b=2"_s;
        // Only the exact lower-case name is removed here, unlike in normalize().
        QTest::newRow("case exact removal") << u"https://a.com/p?UTM_SOURCE=1&utm_source=2"_s
                                            << u"https://a.com/p?UTM_SOURCE=1"_s;
        QTest::newRow("other scheme port kept") << u"ftp://a.com:2121/f"_s << u"ftp://a.com:2121/f"_s;
        // Values are encoded again as in a form: the blank becomes + and é its UTF-8 escapes.
        QTest::newRow("form encoded") << u"https://a.com/s?q=a b&r=%C3%A9"_s << u"https://a.com/s?q=a+b&r=%C3%A9"_s;
        // A query that cannot be decoded leaves the address trimmed and in lower case as a whole,
        // which turns %E9 into %e9.
        QTest::newRow("unreadable query") << u" https://A.com/?z=%E9 "_s << u"https://a.com/?z=%e9"_s;
        // An address that does not parse comes back unchanged instead of raising an error.
        QTest::newRow("unclosed ipv6") << u"http://[::1/x"_s << u"http://[::1/x"_s;
    }
    void extractionCacheKey()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(UrlNormalizer::extractionCacheKey(input), expected);
    }

    void repairedQuery_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid run kept with case") << u"a=%c3%a9&b=1"_s << u"a=%c3%a9&b=1"_s;
        // C3 A9 is a whole character and stays. E9 would begin a three-byte one that never
        // follows, so it becomes EF BF BD, the bytes of U+FFFD.
        QTest::newRow("mixed run") << u"x=%C3%A9%E9"_s << u"x=%C3%A9%EF%BF%BD"_s;
        // E2 82 is the start of one three-byte character, so the two bytes give one replacement,
        // not two. The valid %41 is not decoded to A.
        QTest::newRow("cut sequence") << u"x=%E2%82&y=%41"_s << u"x=%EF%BF%BD&y=%41"_s;
        QTest::newRow("no escapes") << u"plain+text"_s << u"plain+text"_s;
    }
    void repairedQuery()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(korvel::repairedQuery(input), expected);
    }

    void safeReadersTolerateBadEscapes()
    {
        const Uri uri = Uri::parse(u"https://a.com/caf%E9/ok%20x/a+b?v=%E9t%E9&v=2&w"_s);
        QVERIFY(!SafeUriQuery::hasReadableQuery(uri));
        QVERIFY(!SafeUriPath::hasReadablePath(uri));
        QVERIFY_THROWS_EXCEPTION(UriFormatError, uri.queryParametersAll());
        const QueryMap one = SafeUriQuery::safeQueryParameters(uri);
        // The last value of a repeated name wins, so v is 2 and the repaired first value is gone;
        // w without an equals sign is empty.
        QCOMPARE(one, (QueryMap{{u"v"_s, u"2"_s}, {u"w"_s, QString()}}));
        const QueryMapAll all = SafeUriQuery::safeQueryParametersAll(uri);
        // The reader for all values keeps both, in the order given.
        QCOMPARE(all.first().second, (QStringList{u"\uFFFDt\uFFFD"_s, u"2"_s}));
        // + means a blank only in a query, so a+b stays as it is in a path, while %20 is decoded.
        QCOMPARE(SafeUriPath::safePathSegments(uri), (QStringList{u"caf\uFFFD"_s, u"ok x"_s, u"a+b"_s}));

        const Uri good = Uri::parse(u"https://a.com/x/?q=%C3%A9"_s);
        QVERIFY(SafeUriQuery::hasReadableQuery(good));
        // The slash at the end of the path leaves an empty last segment.
        QCOMPARE(SafeUriPath::safePathSegments(good), (QStringList{u"x"_s, QString()}));
        QCOMPARE(SafeUriQuery::safeQueryParameters(good).first().second, u"\u00E9"_s);
    }

    void hostileInputsNeverThrow()
    {
        // Among these are cut escapes, an overlong and a surrogate byte sequence, a NUL character,
        // a very long path, a port beyond the range of int and an unpaired UTF-16 surrogate.
        const QStringList inputs{u"%"_s,
                                 u"%%%"_s,
                                 u"http://%E9%"_s,
                                 u"https://a.com/%FF%FE?%C0%AF=%ED%A0%80#%"_s,
                                 QString(1, QChar(0)) + u"http://a.com"_s,
                                 u"http://a.com/"_s + QString(20000, u'a'),
                                 u"http://["_s,
                                 u"http://a:99999999999/"_s,
                                 u"::::"_s,
                                 u"https://youtu.be/%E9"_s,
                                 u"https://youtube.com/shorts/%E9%"_s,
                                 u"https://www.youtube.com/watch?v=%E9&list=%"_s,
                                 u"broken"_s + QChar(0xD800)};
        for (const QString& input : inputs) {
            UrlNormalizer::normalize(input);
            UrlNormalizer::extractionCacheKey(input);
            // Input that tryParse refuses gives no Uri, so the readers run on the rest.
            if (const auto uri = Uri::tryParse(input)) {
                SafeUriQuery::safeQueryParametersAll(*uri);
                SafeUriPath::safePathSegments(*uri);
            }
        }
        // %E9 is no video id, so the short link is not rewritten to a watch address.
        QCOMPARE(UrlNormalizer::normalize(u"https://youtu.be/%E9"_s), u"https://youtu.be/%E9"_s);
    }

    void parserEdges()
    {
        // Refused in turn: an unclosed bracket, a letter in the port, a scheme that starts with a
        // digit, and an empty scheme.
        QVERIFY(!Uri::tryParse(u"http://[::1"_s));
        QVERIFY(!Uri::tryParse(u"http://a.com:80x/"_s));
        QVERIFY(!Uri::tryParse(u"1http://a.com"_s));
        QVERIFY(!Uri::tryParse(u":nothing"_s));
        const Uri lone = Uri::parse(u"http://a.com/100%/x y?q=%zz"_s);
        // The parser mends the path: a lone % becomes %25 and a blank %20. In the query, %zz is no
        // escape and is read back as written.
        QCOMPARE(lone.path(), u"/100%25/x%20y"_s);
        QCOMPARE(lone.queryParameters().first().second, u"%zz"_s);
        const Uri v6 = Uri::parse(u"https://[::1]:3128/"_s);
        // The brackets belong to the notation of the address and are not part of the host.
        QCOMPARE(v6.host(), u"::1"_s);
        QCOMPARE(v6.port(), 3128);
        // A default port counts as none, so a written :80 on http gives no value, while 3128 above
        // is reported.
        QCOMPARE(Uri::parse(u"HTTP://A.B:80"_s).port(), std::nullopt);
    }
};

KORVEL_TEST_CLASS(UrlNormalizerTest);
#include "tst_url_normalizer.moc"
