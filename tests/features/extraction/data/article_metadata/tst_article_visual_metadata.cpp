/*
 * Checks what is read from an article page to describe it and its videos: title, description,
 * thumbnail, posters and structured video data. The parser is tested on literal HTML, with kPage
 * as the address that relative links are resolved against. The loader is tested against a local
 * HTTP server, where character set, status, size and address come into play. When it cannot use a
 * page it returns metadata without a title instead of throwing, so those checks look at the title
 * alone.
 */
#include "features/extraction/data/article_metadata/article_visual_metadata_loader.h"
#include "features/extraction/data/article_metadata/article_visual_metadata_parser.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <httplib.h>

using namespace korvel;
using korvel::test::waitTask;

namespace {
// The page lies one folder deep so that the forms of relative link lead to different places:
// media/clip.mp4 becomes /a/media/clip.mp4, ../p.jpg becomes /p.jpg, and /img/first.jpg starts at
// the root.
const QUrl kPage(QStringLiteral("https://news.example.org/a/story.html"));

ArticleVisualMetadata parse(const QString& html) { return parseArticleVisualMetadata(html, kPage); }

// The charset parameter is there on purpose: a script block has to be recognised as JSON-LD with
// text after the media type.
QString jsonLd(const QString& body) { return "<script type=\"application/ld+json; charset=utf-8\">" + body + "</script>"; }
} // namespace

class ArticleVisualMetadataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void metaTagsAndPosters()
    {
        const auto metadata = parse("<html><head><title> Plain &amp; title </title>\n"
"            <meta name=\"twitter:title\" content=\" Twitter title \"><meta property=\"og:title\" content=\"OG title\">\n"
"            <meta property=\"og:image\" content=\"/img/first.jpg\"><meta property=\"og:image\" content=\"/img/second.jpg\">\n"
"            <meta name=\"description\" content=\"About\"></head><body>\n"
"            <video poster=\"../p.jpg\"></video>\n"
"            <img class=\"Video-Thumb\" data-src=\"/t/1.jpg?a=1&amp;b=2\"><video src=\"x.mp4\"></video>\n"
"            <img class=\"plain\" src=\"/t/2.jpg\"><video></video></body></html>");
        // The twitter:title is taken over both the title element before it and the og:title after
        // it, and its padding is trimmed.
        QCOMPARE(metadata.title, std::optional<QString>("Twitter title"));
        QCOMPARE(metadata.description, std::optional<QString>("About"));
        QCOMPARE(metadata.thumbnailUrl, std::optional<QString>("https://news.example.org/img/first.jpg"));
        // One place for each video element, in page order. The first has its own poster. The
        // second takes the data-src of the Video-Thumb image before it, with &amp; decoded to &.
        // The third follows an image of class plain, which is not taken, and keeps an empty place
        // so that the list still lines up with the videos.
        QCOMPARE(metadata.videoPosterUrls,
                 (QList<std::optional<QString>>{"https://news.example.org/p.jpg",
                                                "https://news.example.org/t/1.jpg?a=1&b=2", std::nullopt}));
        const auto fallback = parse("<title>\n A &amp; B </title><meta property='og:image' content='https://c.example/i.png'>");
        // Text from the title element is trimmed, but its entity stays as written, unlike the one
        // in the image address above.
        QCOMPARE(fallback.title, std::optional<QString>("A &amp; B"));
        // This page has no video element, and the og:image then serves as the single poster.
        QCOMPARE(fallback.videoPosterUrls, (QList<std::optional<QString>>{"https://c.example/i.png"}));
    }

    void structuredVideoObjects()
    {
        QString objects;
        for (int i = 0; i < 40; ++i)
            objects += QStringLiteral("{\"@type\": \"VideoObject\", \"contentUrl\": \"/v/%1.mp4\"},").arg(i);
        // Removes the comma after the last object; JSON allows none there, and the whole block
        // would be unreadable.
        objects.chop(1);
        const auto many = parse(jsonLd("[" + objects + "]"));
        // The 40 addresses all differ, so the loss of eight comes from the upper limit of 32 and
        // not from dropping repeats.
        QCOMPARE(many.structuredMedia.size(), 32);

        // The broken block must not keep the next one from being read. Of the three objects in it,
        // the first resolves to the full address that the second gives, so these two count once,
        // and the third has a data: address and is dropped. One is left.
        const auto metadata = parse(jsonLd("{ broken") + jsonLd("{\"@graph\": [\n"
"            {\"@type\": [\"Thing\", \"https://schema.org/VideoObject\"], \"contentUrl\": {\"url\": \"media/clip.mp4\"},\n"
"             \"name\": \" Clip \", \"thumbnailUrl\": [\"data:x\", \"/thumb.jpg\"], \"duration\": \"pt1m30s\"},\n"
"            {\"@type\": \"VideoObject\", \"contentUrl\": \"https://news.example.org/a/media/clip.mp4\"},\n"
"            {\"@type\": \"VideoObject\", \"contentUrl\": \"data:video/mp4;base64,AAAA\"}]}"));
        QCOMPARE(metadata.structuredMedia.size(), 1);
        const auto& candidate = metadata.structuredMedia.first();
        QCOMPARE(candidate.contentUrl, QStringLiteral("https://news.example.org/a/media/clip.mp4"));
        QCOMPARE(candidate.name, std::optional<QString>("Clip"));
        // The list starts with a data: address, which is not accepted, and the usable /thumb.jpg
        // behind it is not taken instead.
        QCOMPARE(candidate.thumbnailUrl, std::nullopt);
        QCOMPARE(candidate.duration, std::optional<std::chrono::milliseconds>(90'000));

        // The object is of a kind accepted above, so only the 30 arrays around it can be the
        // reason that it is not found: the search stops at a certain depth.
        QString deep = "{\"@type\": \"VideoObject\", \"contentUrl\": \"/deep.mp4\"}";
        for (int i = 0; i < 30; ++i)
            deep = "[" + deep + "]";
        QVERIFY(parse(jsonLd(deep)).structuredMedia.isEmpty());
    }

    // In the ms column -1 stands for "no duration", which the test puts in place of an empty
    // result.
    void isoDurations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("minutes and seconds") << "PT1M30S" << qint64(90'000);
        // A length of zero is reported as unknown, not as 0 ms.
        QTest::newRow("zero") << "PT0S" << qint64(-1);
        // 24 and 2 hours make 26 hours, and 26 times 3'600'000 ms is 93'600'000.
        QTest::newRow("day and hours") << "P1DT2H" << qint64(93'600'000);
        QTest::newRow("fraction") << "PT1.5S" << qint64(1'500);
        // ISO 8601 knows weeks, but this parser does not accept them.
        QTest::newRow("weeks") << "P1W" << qint64(-1);
        QTest::newRow("lower case") << "pt2m" << qint64(120'000);
        // So many days do not fit into 64 bits as milliseconds; the result must be no duration and
        // not a number that has wrapped around.
        QTest::newRow("huge") << "P99999999999999999999D" << qint64(-1);
    }
    void isoDurations()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        const auto duration = parseIso8601Duration(text);
        QCOMPARE(duration ? duration->count() : -1, ms);
    }

    void loaderFetchesWithinItsBounds()
    {
        test::LocalHttpServer server;
        server.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<title>Caf\xC3\xA9</title>", "text/html; charset=UTF-8");
        });
        // The byte E9 is é in Latin-1 but is not valid UTF-8 by itself. With no charset declared
        // the page is still read as Café, while the same bytes declared as utf-8 in the next
        // handler yield no title.
        server.server().Get("/latin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<title>Caf\xE9</title>", "text/html");
        });
        server.server().Get("/bad-utf8", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<title>Caf\xE9</title>", "text/html; charset=utf-8");
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<title>Not here</title>", "text/html");
        });
        server.server().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // One byte more than 1 MiB, sent with its length in the header.
            res.set_content(std::string(1'048'577, 'a'), "text/html");
        });
        server.server().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // The same number of bytes, but a chunked response announces no length. The provider
            // is called again and again with the count sent so far: 16 chunks of 65'536 bytes make
            // 1'048'576, a last chunk holds one byte, and the next call ends the body.
            res.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 1'048'577) {
                    sink.done();
                    return true;
                }
                const std::string chunk(std::min<size_t>(65'536, 1'048'577 - offset), 'b');
                sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        server.start();
        const auto load = [&server](const QString& path) {
            return waitTask(loadArticleVisualMetadata(server.baseUrl() + path, std::nullopt));
        };
        QCOMPARE(load("/page").title, std::optional<QString>(QStringLiteral("Café")));
        QCOMPARE(load("/latin").title, std::optional<QString>(QStringLiteral("Café")));
        QCOMPARE(load("/bad-utf8").title, std::nullopt);
        QCOMPARE(load("/missing").title, std::nullopt);
        QCOMPARE(load("/huge").title, std::nullopt);
        QCOMPARE(load("/chunked").title, std::nullopt);
        QCOMPARE(waitTask(loadArticleVisualMetadata("ftp://news.example.org/x", std::nullopt)).title, std::nullopt);
        QCOMPARE(waitTask(loadArticleVisualMetadata("not a url", std::nullopt)).title, std::nullopt);
        // This page loads well above without a second argument, so the value bogus alone is why
        // nothing comes back.
        QCOMPARE(waitTask(loadArticleVisualMetadata(server.baseUrl() + "/page", QStringLiteral("bogus"))).title,
                 std::nullopt);
    }
};

KORVEL_TEST_CLASS(ArticleVisualMetadataTest);
#include "tst_article_visual_metadata.moc"
