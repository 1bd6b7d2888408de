/*
 * Checks a service that takes the JSON a web view captured on a YouTube page, validates it and
 * turns it into a small watch page that can be looked up by URL. Most tests start from one
 * acceptable document built by capture() and change a single part of it, so a refusal points to
 * that part. Lookups go through the video id in the URL, and freshness is measured on a manual
 * clock. The last test covers the escaping that lets captured JSON stand inside a script element.
 */
#include "core/services/youtube_snapshot/script_safe_json.h"
#include "core/services/youtube_snapshot/youtube_web_view_snapshot_service.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kId = u"dQw4w9WgXcQ"_s;

// Builds a minimal document that the service accepts. The id appears in three places, the top
// level, the page URL and the video details, and a capture in which they disagree is refused. The
// single format entry is what makes it count as playable.
Json capture(const QString& id = kId)
{
    Json document;
    document["version"] = 1;
    document["videoId"] = id.toStdString();
    document["pageUrl"] = ("https://www.youtube.com/watch?v=" + id).toStdString();
    document["playerResponse"]["videoDetails"]["videoId"] = id.toStdString();
    document["playerResponse"]["streamingData"]["formats"] = Json::array({Json{{"itag", 18}}});
    document["ytcfg"] = Json{{"INNERTUBE_API_KEY", "k"}};
    return document;
}

QString text(const Json& json) { return QString::fromStdString(json.dump()); }

} // namespace

class YouTubeWebViewSnapshotsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<test::ManualClock> m_clock;
    std::unique_ptr<YouTubeWebViewSnapshotService> m_service;

private Q_SLOTS:
    // Qt Test runs this before each data row too, so a snapshot stored by one row cannot satisfy a
    // check in the next.
    void init()
    {
        m_clock = std::make_shared<test::ManualClock>();
        m_service = std::make_unique<YouTubeWebViewSnapshotService>(m_clock);
    }

    void videoIds_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        QTest::newRow("watch") << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=3"_s << kId;
        QTest::newRow("shorts") << u"https://youtube.com/shorts/dQw4w9WgXcQ"_s << kId;
        QTest::newRow("live") << u"https://m.youtube.com/live/dQw4w9WgXcQ/x"_s << kId;
        // Extra segments are allowed after a live id, as in the row above, but the watch path has
        // to match exactly.
        QTest::newRow("watch with a second segment") << u"https://www.youtube.com/watch/x?v=dQw4w9WgXcQ"_s << QString();
        QTest::newRow("plain http") << u"http://www.youtube.com/watch?v=dQw4w9WgXcQ"_s << QString();
        // The host ends in "youtube.com" without a dot before it, so a bare suffix comparison
        // would let it through.
        QTest::newRow("other host") << u"https://notyoutube.com/watch?v=dQw4w9WgXcQ"_s << QString();
        QTest::newRow("short id") << u"https://www.youtube.com/watch?v=abc"_s << QString();
        // The last escape has one hex digit instead of two, so the query cannot be decoded and
        // must give no id instead of a damaged one.
        QTest::newRow("malformed escape") << u"https://www.youtube.com/watch?v=%E0%A4%A"_s << QString();
    }
    void videoIds()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        // A missing id becomes an empty string here, which is why the refused rows expect
        // QString().
        QCOMPARE(m_service->videoIdFromUrl(url).value_or(QString()), id);
    }

    void recordsAndBuildsTheWatchPage()
    {
        Json document = capture();
        // Text that would close the script element, open a comment and break a line if it went
        // into the page unescaped.
        document["ytcfg"]["X"] = "</script><script>alert(1)</script><!-- \u2028";
        document["initialData"] = Json{{"a", 1}};
        // Returned quoted twice by the web view.
        const QString raw = QString::fromStdString(Json(Json(document.dump()).dump()).dump());
        QVERIFY(m_service->recordJavaScriptResult(raw));
        // Captured from a watch URL and found through a shorts URL, since both lead to the same
        // video id.
        const auto snapshot = m_service->forUrl(u"https://youtube.com/shorts/dQw4w9WgXcQ"_s);
        QVERIFY(snapshot);
        QVERIFY(snapshot->html.startsWith(u"<!doctype html><html><head><script>var ytcfg={data_:{},"_s));
        QVERIFY(snapshot->html.contains(u"<\\/script><script>alert(1)<\\/script>\\u003C!-- \\u2028"_s));
        QVERIFY(!snapshot->html.contains(QChar(0x2028)));
        // The page has two script blocks of its own, one in the head and one in the body. A third
        // closing tag would mean that captured text had ended a block early.
        QCOMPARE(snapshot->html.count(u"</script>"_s), 2);
        QVERIFY(snapshot->html.contains(u";var ytInitialData={\"a\":1};</script>"_s));
        QVERIFY(snapshot->html.endsWith(u"var ytInitialPlayerResponse={\"videoDetails\":{\"videoId\":\"dQw4w9WgXcQ\"},"
                                        u"\"streamingData\":{\"formats\":[{\"itag\":18}]}};</script></body></html>"_s));
        // Plain object text and a single quoting are read too.
        QVERIFY(m_service->recordJavaScriptResult(text(capture())));
        QVERIFY(m_service->recordJavaScriptResult(text(Json(capture().dump()))));
        // The later captures had no initial data and replaced the first snapshot of this video, so
        // nothing of the old page may be left.
        QVERIFY(!m_service->forUrl(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s)->html.contains(u"ytInitialData"_s));
    }

    void refusesBadCaptures_data()
    {
        QTest::addColumn<QString>("raw");
        Json version = capture();
        version["version"] = 2;
        Json otherPage = capture();
        // Eleven characters, like a real id, so the URL is well formed and only the mismatch with
        // the document can cause the refusal.
        otherPage["pageUrl"] = "https://www.youtube.com/watch?v=aaaaaaaaaaa";
        Json otherDetails = capture();
        otherDetails["playerResponse"]["videoDetails"]["videoId"] = "aaaaaaaaaaa";
        Json noStreams = capture();
        // Both stream sources are present but empty; the presence of the keys must not be enough.
        noStreams["playerResponse"]["streamingData"] = Json{{"formats", Json::array()}, {"hlsManifestUrl", ""}};
        Json badInitial = capture();
        badInitial["initialData"] = Json::array();
        Json badConfig = capture();
        badConfig["ytcfg"] = "x";
        QTest::newRow("empty") << QString();
        QTest::newRow("malformed") << u"{\"version\":1,"_s;
        QTest::newRow("a number") << u"1"_s;
        QTest::newRow("wrong version") << text(version);
        QTest::newRow("page of another video") << text(otherPage);
        QTest::newRow("details of another video") << text(otherDetails);
        QTest::newRow("no playable streams") << text(noStreams);
        QTest::newRow("initial data not an object") << text(badInitial);
        QTest::newRow("config not an object") << text(badConfig);
        // Swaps the one-letter key for 7 MiB of text inside the quotes. The JSON stays well
        // formed, the value alone reaches the limit and the rest of the document takes it over.
        QTest::newRow("over 7 MiB") << text(Json(capture())).replace(u"\"k\""_s, u"\""_s + QString(7 * 1024 * 1024, u'k') + u"\""_s);
    }
    void refusesBadCaptures()
    {
        QFETCH(QString, raw);
        QVERIFY(!m_service->recordJavaScriptResult(raw));
        // A refused capture must not leave a snapshot behind either.
        QVERIFY(!m_service->hasFreshForUrl(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s));
    }

    void hlsOnlyIsPlayable()
    {
        Json document = capture();
        // There is no format list at all here; a manifest URL alone is enough.
        document["playerResponse"]["streamingData"] = Json{{"hlsManifestUrl", "https://x/m.m3u8"}};
        QVERIFY(m_service->recordJavaScriptResult(text(document)));
    }

    void ageAndEviction()
    {
        const QString url = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
        QVERIFY(m_service->recordJavaScriptResult(text(capture())));
        QVERIFY(m_service->capturedWithin(url));
        m_clock->advance(std::chrono::seconds(5));
        // The default window leaves out its upper end: a capture exactly 5 seconds old is no
        // longer within it.
        QVERIFY(!m_service->capturedWithin(url));
        // 5 + 895 makes 900 seconds, the last age that still counts as fresh; one second more and
        // the snapshot has expired.
        m_clock->advance(std::chrono::seconds(895));
        QVERIFY(m_service->hasFreshForUrl(url));
        m_clock->advance(std::chrono::seconds(1));
        QVERIFY(!m_service->hasFreshForUrl(url));

        QStringList ids;
        // Each id is 11 characters long, five letters, a digit and five underscores, since other
        // lengths are refused.
        for (int i = 0; i < 9; ++i)
            ids.append(u"video%1_____"_s.arg(i));
        // The store holds eight snapshots. The clock stands still from here on, so which one is
        // oldest has to follow from the order of recording and not from the capture times.
        for (int i = 0; i < 8; ++i)
            QVERIFY(m_service->recordJavaScriptResult(text(capture(ids[i]))));
        // Recording the first again makes it the newest; the ninth then evicts the second.
        QVERIFY(m_service->recordJavaScriptResult(text(capture(ids[0]))));
        QVERIFY(m_service->recordJavaScriptResult(text(capture(ids[8]))));
        const auto has = [&](const QString& id) {
            return m_service->hasFreshForUrl(u"https://www.youtube.com/watch?v="_s + id);
        };
        QVERIFY(has(ids[0]));
        QVERIFY(!has(ids[1]));
        QVERIFY(has(ids[8]));
    }

    void scriptSafeJsonEscapes()
    {
        const Json value = Json{{"a", "</b><!--c-->\u2028\u2029"}};
        QCOMPARE(scriptSafeJson(value), u"{\"a\":\"<\\/b>\\u003C!--c-->\\u2028\\u2029\"}"_s);
        // The escapes read back as the same value.
        QVERIFY(Json::parse(scriptSafeJson(value).toStdString()) == value);
    }
};

KORVEL_TEST_CLASS(YouTubeWebViewSnapshotsTest);
#include "tst_youtube_web_view_snapshots.moc"
