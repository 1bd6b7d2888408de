/*
 * Table-driven tests that send copied text through UrlPatternService and compare the
 * classification that comes back. Each slot ending in _data fills a table, and Qt Test runs the
 * slot of the same name once per row. Time offsets are checked twice, as part of whole links and
 * through the time parser alone, so both tables must agree on cases such as 1h2m3s and 0s. Missing
 * optionals are turned into an empty string or -1 before they are compared.
 */
#include "features/download_submission/domain/url_pattern_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class UrlPatternServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row: text, platform name, type name, id, offset in seconds (-1 none), playlist id.
    void classifiesCopiedText_data()
    {
        // Values are streamed by position but fetched by name, so the order and types here must
        // match the stream in the row helper, and the names must match the QFETCH variables.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("playlist");
        // The defaults stand for a link without id, offset or playlist, so a row spells out only
        // what it expects to be found. The marker -1 cannot be confused with an offset of zero,
        // which the "t zero" row expects as a real value.
        const auto row = [](const char* tag, const QString& text, const char* platform, const char* type,
                            const QString& id = {}, int offset = -1, const QString& playlist = {}) {
            QTest::newRow(tag) << text << QString::fromLatin1(platform) << QString::fromLatin1(type) << id << offset
                               << playlist;
        };
        row("blank", u"   "_s, "unknown", "notUrl");
        row("no scheme", u"www.youtube.com/watch?v=abcdefghijk"_s, "unknown", "notUrl");
        row("javascript", u"javascript:alert(1)"_s, "unknown", "notUrl");
        row("upper scheme", u"HTTPS://www.youtube.com/watch?v=abcdefghijk"_s, "youtube", "video", u"abcdefghijk"_s);
        // The surrounding spaces must be trimmed before parsing, and one link must yield three
        // values at once: the video id, 42 seconds and the playlist id.
        row("watch with list and t", u" https://www.youtube.com/watch?v=abcdefghijk&list=PL123&t=42 "_s, "youtube",
            "video", u"abcdefghijk"_s, 42, u"PL123"_s);
        row("live", u"https://www.youtube.com/live/abcdefghijk"_s, "youtube", "live", u"abcdefghijk"_s);
        row("search", u"https://www.youtube.com/results?search_query=x"_s, "youtube", "search");
        row("results alone", u"https://www.youtube.com/results"_s, "youtube", "unknown");
        // On a playlist page the list value is expected both as the item id and as the playlist
        // id, while a watch link reports it only as the playlist id.
        row("playlist", u"https://www.youtube.com/playlist?list=PLX"_s, "youtube", "playlist", u"PLX"_s, -1, u"PLX"_s);
        row("handle", u"https://www.youtube.com/@name"_s, "youtube", "channel");
        row("c", u"https://www.youtube.com/c/name"_s, "youtube", "channel");
        row("channel id", u"https://www.youtube.com/channel/UC123"_s, "youtube", "channel");
        row("user", u"https://www.youtube.com/user/name"_s, "youtube", "channel");
        // This id has ten characters, one fewer than the ids accepted in the other YouTube rows.
        // The platform is still recognised, but neither a video type nor an id may come out.
        row("short id", u"https://www.youtube.com/watch?v=abcdefghij"_s, "youtube", "unknown");
        // The offset is 3600 + 120 + 3 = 3723 seconds.
        row("short link", u"https://youtu.be/abcdefghijk?t=1h2m3s"_s, "youtube", "video", u"abcdefghijk"_s, 3723);
        row("shorts", u"https://www.youtube.com/shorts/abcdefghijk"_s, "youtube", "video", u"abcdefghijk"_s);
        row("tiktok video", u"https://www.tiktok.com/@user.name/video/123"_s, "tiktok", "video", u"123"_s);
        row("tiktok profile", u"https://www.tiktok.com/@user"_s, "tiktok", "channel");
        row("tiktok profile slash", u"https://www.tiktok.com/@user/"_s, "tiktok", "channel");
        row("tiktok short", u"https://vm.tiktok.com/ZMabc/"_s, "tiktok", "video");
        row("tweet", u"https://x.com/user/status/123"_s, "twitter", "video", u"123"_s);
        row("twitter profile", u"https://twitter.com/user"_s, "twitter", "channel");
        row("twitter list", u"https://twitter.com/i/lists/1"_s, "twitter", "unknown");
        row("reddit post", u"https://www.reddit.com/r/videos/comments/abc123/title"_s, "reddit", "video",
            u"abc123"_s);
        row("subreddit", u"https://www.reddit.com/r/videos"_s, "reddit", "channel");
        row("subreddit top", u"https://www.reddit.com/r/videos/top"_s, "reddit", "channel");
        // The offset sits in the fragment rather than the query, and 2m gives 120 seconds.
        row("vimeo video", u"https://vimeo.com/123456#t=2m"_s, "vimeo", "video", u"123456"_s, 120);
        row("vimeo channel", u"https://vimeo.com/channels/staffpicks"_s, "vimeo", "channel");
        row("vimeo user", u"https://vimeo.com/user123"_s, "vimeo", "channel");
        row("vimeo review", u"https://vimeo.com/123456/review"_s, "vimeo", "unknown");
        row("instagram post", u"https://www.instagram.com/p/ABC"_s, "instagram", "video");
        row("instagram profile", u"https://www.instagram.com/someone"_s, "instagram", "unknown");
        row("facebook watch", u"https://www.facebook.com/watch?v=1"_s, "facebook", "video");
        row("facebook media set", u"https://www.facebook.com/media/set/?set=a.1"_s, "facebook", "video");
        row("facebook profile", u"https://www.facebook.com/someone"_s, "facebook", "unknown");
        row("threads post", u"https://www.threads.net/@user/post/XYZ"_s, "threads", "video");
        row("threads t", u"https://www.threads.net/t/XYZ"_s, "threads", "video");
        row("threads profile", u"https://www.threads.net/@user"_s, "threads", "unknown");
        row("pinterest root", u"https://www.pinterest.com"_s, "pinterest", "unknown");
        row("pinterest pin", u"https://www.pinterest.com/pin/1?start=15"_s, "pinterest", "video", {}, 15);
        row("unsupported site", u"https://example.com/clip"_s, "unknown", "unknown");
        // Everything between the scheme and the @ is user info, so the real host is 127.0.0.1. The
        // YouTube name in front of it must not decide the platform.
        row("user info host", u"https://www.youtube.com@127.0.0.1/watch?v=abcdefghijk"_s, "unknown", "unknown");
        // A query value that cannot be read does not end the search: t=abc is passed over and the
        // fragment supplies 30.
        row("t unreadable, fragment", u"https://www.dailymotion.com/video/x1?t=abc#t=30"_s, "dailymotion", "video", {},
            30);
        // A bare 0 is a valid offset, whereas 0s in the next row counts as no offset at all.
        row("t zero", u"https://www.youtube.com/watch?v=abcdefghijk&t=0"_s, "youtube", "video", u"abcdefghijk"_s, 0);
        row("t zero seconds", u"https://www.youtube.com/watch?v=abcdefghijk&t=0s"_s, "youtube", "video",
            u"abcdefghijk"_s);
    }
    void classifiesCopiedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, platform);
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(int, offset);
        QFETCH(QString, playlist);
        const UrlClassification found = UrlPatternService().classify(text);
        // The trimmed text is kept even when it is not a link, so the blank row expects an empty
        // string here.
        QCOMPARE(found.rawUrl, text.trimmed());
        QCOMPARE(name(found.platform), platform);
        QCOMPARE(toString(found.urlType), type);
        // An absent id and an empty one compare equal here, so this check does not tell them
        // apart. The playlist check below works the same way.
        QCOMPARE(found.itemId.value_or(QString()), id);
        QCOMPARE(found.startTimestamp ? int(found.startTimestamp->count()) : -1, offset);
        QCOMPARE(found.playlistId.value_or(QString()), playlist);
    }

    void readsTimeStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("90") << u"90"_s << 90;
        QTest::newRow("0") << u"0"_s << 0;
        QTest::newRow("1m30s") << u"1m30s"_s << 90;
        QTest::newRow("1h2m3s") << u"1h2m3s"_s << 3723;
        QTest::newRow("2h") << u"2h"_s << 7200;
        QTest::newRow("abc") << u"abc"_s << -1;
        // A unit string that adds up to zero gives no result, unlike the plain "0" above.
        QTest::newRow("0s") << u"0s"_s << -1;
        // Text in front of the first number spoils the whole string, so the 1m behind the x is not
        // picked out.
        QTest::newRow("x1m") << u"x1m"_s << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void readsTimeStrings()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        const auto parsed = UrlPatternService::parseTimeString(text);
        QCOMPARE(parsed ? int(parsed->count()) : -1, seconds);
    }

    void pointsAtAnItemNeedsAPathOrQuery()
    {
        // A lone slash does not count as a path, but a question mark is enough to count as a query
        // even with nothing after it.
        QVERIFY(!UrlPatternService::pointsAtAnItem(u"https://www.pinterest.com/"_s));
        QVERIFY(UrlPatternService::pointsAtAnItem(u"https://www.pinterest.com/?"_s));
        QVERIFY(UrlPatternService::pointsAtAnItem(u"https://www.pinterest.com/pin/1"_s));
    }
};

KORVEL_TEST_CLASS(UrlPatternServiceTest);
#include "tst_url_pattern_service.moc"
