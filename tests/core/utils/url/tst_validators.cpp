/*
 * Pins down how the URL, path and email checks of Validators treat good, odd and broken input. The
 * larger checks are table driven: Qt Test runs the slot whose name ends in _data first, then calls
 * the slot of the same name once for each row, which fetches its columns by name. The calls are
 * static and the tests keep no state, so their order does not matter.
 */
#include "core/utils/url/validators.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class ValidatorsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void urlTests()
    {
        // This address has a scheme and a path but an empty host. That is enough for a valid URL,
        // while a downloadable one also needs a host to connect to.
        QVERIFY(Validators::isValidUrl(u"http:/path/only"_s));
        QVERIFY(!Validators::isDownloadableUrl(u"http:/path/only"_s));
        // Scheme and host compare without regard to case, so upper case must not turn a link away.
        QVERIFY(Validators::isDownloadableUrl(u"HTTPS://Example.com/x"_s));
        // Both checks must refuse a foreign scheme, a local file, a null string and a host with an
        // unclosed IPv6 bracket.
        for (const auto& text : {u"ftp://a.com/f"_s, u"file:///tmp/x"_s, QString(), u"http://[::1"_s}) {
            QVERIFY2(!Validators::isValidUrl(text), qPrintable(text));
            QVERIFY2(!Validators::isDownloadableUrl(text), qPrintable(text));
        }
    }

    void normalizeDownloadableInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The character after 123 is the ideographic full stop, which follows the link with no
        // space between. It has to be cut off along with the words behind it.
        QTest::newRow("share text full stop")
            << u"Look at this https://vimeo.com/123\u3002 so good"_s << u"https://vimeo.com/123"_s;
        QTest::newRow("closing quote") << u"\"https://vimeo.com/123\""_s << u"https://vimeo.com/123"_s;
        QTest::newRow("inside parentheses") << u"(see https://a.com/v/1)"_s << u"https://a.com/v/1"_s;
        // The last parenthesis has its opening partner inside the link, so it belongs to the
        // address. In the row above the partner stands before the link, and the closing one is
        // dropped.
        QTest::newRow("balanced parentheses kept") << u"https://en.wikipedia.org/wiki/Foo_(bar)"_s
                                                   << u"https://en.wikipedia.org/wiki/Foo_(bar)"_s;
        // With two links there is no single one to pick, so the text comes back whole and merely
        // loses its outer spaces.
        QTest::newRow("two links stay text") << u" https://a.com/1 and https://b.com/2 "_s
                                             << u"https://a.com/1 and https://b.com/2"_s;
        QTest::newRow("bare host alone") << u"example.com"_s << u"https://example.com"_s;
        QTest::newRow("www in sentence") << u"go to www.example.com now"_s << u"https://www.example.com"_s;
        // Inside a sentence a host without www counts as a link when a path follows it. Without
        // one, as in the next row, it could be two words joined by a full stop.
        QTest::newRow("host and path in sentence") << u"watch vimeo.com/123, thanks"_s << u"https://vimeo.com/123"_s;
        QTest::newRow("dotted words") << u"end.Start of sentence"_s << u"end.Start of sentence"_s;
        QTest::newRow("ipv4 with path") << u"try 10.0.0.1/clip"_s << u"https://10.0.0.1/clip"_s;
        // The host must end in a name of more than one letter or be a full IPv4 address. Here b is
        // too short, and 1.2.3 below has three numbers, not four.
        QTest::newRow("one letter tld") << u"see a.b/path"_s << u"see a.b/path"_s;
        QTest::newRow("numeric tld") << u"see 1.2.3/path"_s << u"see 1.2.3/path"_s;
        // The numeric modal_id moves into the path as /video/7312345. The next row keeps its
        // address, since abc is not a number.
        QTest::newRow("douyin modal") << u"https://www.douyin.com/discover?modal_id=7312345"_s
                                      << u"https://www.douyin.com/video/7312345"_s;
        QTest::newRow("douyin text modal") << u"https://douyin.com/discover?modal_id=abc"_s
                                           << u"https://douyin.com/discover?modal_id=abc"_s;
        QTest::newRow("search words") << u"  cat videos  "_s << u"cat videos"_s;
    }
    void normalizeDownloadableInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Validators::normalizeDownloadableInput(input), expected);
    }

    void extractKeepsOrderAndRepeats()
    {
        const QStringList urls = Validators::extractDownloadableUrls(
            u"a https://a.com/1, b (https://b.com/2) again https://a.com/1; also [www.c.org/x]"_s);
        // Links come back in text order without their brackets and punctuation. The repeated
        // a.com/1 stays in the list twice, and the www link gains https.
        QCOMPARE(urls, (QStringList{u"https://a.com/1"_s, u"https://b.com/2"_s, u"https://a.com/1"_s,
                                    u"https://www.c.org/x"_s}));
        QVERIFY(Validators::extractDownloadableUrls(u"just example.com here"_s).isEmpty());
    }

    void likelyMedia_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("subdomain of known site") << u"https://player.vimeo.com/x"_s << true;
        // The host ends in the letters of a known site, but no dot stands before them, so it is a
        // different domain.
        QTest::newRow("dotless lookalike") << u"https://notvimeo.com/x"_s << false;
        QTest::newRow("upper case m3u8") << u"https://cdn.example.org/live/INDEX.M3U8"_s << true;
        QTest::newRow("videos then id") << u"https://example.org/videos/123"_s << true;
        QTest::newRow("watch with query") << u"https://example.org/watch?id=1"_s << true;
        QTest::newRow("watch without query") << u"https://example.org/watch"_s << false;
        QTest::newRow("video last") << u"https://example.org/a/video"_s << false;
        // %E9 on its own is not valid UTF-8, so the path cannot be decoded cleanly and does not
        // count as media.
        QTest::newRow("bad escapes") << u"https://example.org/videos%E9/x"_s << false;
        QTest::newRow("not a url") << u"example.org/videos/1"_s << false;
    }
    void likelyMedia()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(Validators::isLikelyMediaUrl(url), expected);
    }

    void windowsPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        QTest::newRow("drive") << u"C:\\Users\\me\\Videos"_s << true;
        QTest::newRow("drive slash") << u"d:/media"_s << true;
        QTest::newRow("extended") << u"\\\\?\\C:\\very\\long"_s << true;
        QTest::newRow("unc") << u"\\\\server\\share"_s << true;
        QTest::newRow("relative") << u"media\\clips"_s << true;
        QTest::newRow("empty") << QString() << false;
        // Joined from pieces, so that the null character sits inside the string and does not end
        // it early.
        QTest::newRow("nul") << u"C:\\a"_s + QChar(0) + u"b"_s << false;
        // A colon is fine as part of the drive, as in C:, but not further on in a name.
        QTest::newRow("second colon") << u"C:\\a:b"_s << false;
        QTest::newRow("star") << u"C:\\a*"_s << false;
        QTest::newRow("pipe") << u"a|b"_s << false;
        QTest::newRow("control") << u"a\tb"_s << false;
    }
    void windowsPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        QCOMPARE(Validators::isValidPath(path), expected);
    }

    void email()
    {
        QVERIFY(Validators::isValidEmail(u"a.b+c@mail.example.org"_s));
        QVERIFY(!Validators::isValidEmail(u"a@b"_s));
        QVERIFY(!Validators::isValidEmail(QString()));
    }
};

KORVEL_TEST_CLASS(ValidatorsTest);
#include "tst_validators.moc"
