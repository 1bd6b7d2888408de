/*
 * Tests the service that answers a browser tab's request for the media on its page. A message
 * built by catalogRequest() goes through answer() to handle(), which checks it, asks FakeSources
 * for the page's media and returns JSON with either a value or an error code. The asked list shows
 * which sources ran and in what order. The last test takes the way back: the script that delivers
 * an answer to the page is run in a JavaScript engine and the answer read out again.
 */
#include "features/browser/domain/web_view_extension_download_service.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QJSEngine>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString tabToken = u"0f8c2d4e-1b3a-4c5d-8e9f-a0b1c2d3e4f5"_s;
const QString goodId = u"6a1e2b3c-4d5e-4f60-8a7b-9c0d1e2f3a4b"_s;
// The digits at the end are the post id; requests must name the same post as the tab's page.
const QString postUrl = u"https://www.tiktok.test/@maker/video/7301234567"_s;

// Puts reserved test domains in place of the real ones, so the www hosts in the URLs here count as
// TikTok and Facebook pages.
SiteDomains testDomains() {
    SiteDomains domains;
    domains.tiktok = u"tiktok.test"_s;
    domains.facebook = u"facebook.test"_s;
    return domains;
}

// The URL follows from index and extension: item(1, "mp4") gives a path ending in /1.mp4. The
// extension's case is kept, which lets a test pass "MP4".
GalleryDlItem item(int index, const QString& extension, HttpHeaderList headers = {}) {
    GalleryDlItem made;
    made.index = index;
    made.url = u"https://cdn.test/%1.%2"_s.arg(index).arg(extension);
    made.extension = extension;
    made.headers = std::move(headers);
    return made;
}

// A codec can be absent (nullopt) or the text "none". The Facebook test uses both forms, and
// either must read as a missing track.
YtDlpFormat format(const QString& id, const QString& ext, std::optional<QString> vcodec, std::optional<QString> acodec,
                   std::optional<int> height = std::nullopt) {
    YtDlpFormat made;
    made.formatId = id;
    made.ext = ext;
    made.vcodec = std::move(vcodec);
    made.acodec = std::move(acodec);
    made.height = height;
    return made;
}

// An empty optional makes that TikTok source throw, so a new object has both TikTok sources
// failing until a test fills one in.
struct FakeSources final : PlatformCatalogSources {
    std::optional<GalleryDlInfo> primary;
    std::optional<GalleryDlInfo> embed;
    YtDlpVideoInfo facebook;
    // One entry per call, the source's name and the URL it was given, written before any failure
    // so that failed calls count too.
    QStringList asked;

    QCoro::Task<GalleryDlInfo> tiktokPost(QString url) override {
        asked.append(u"tiktok "_s + url);
        if (!primary)
            throw PlatformCatalogFailure(u"post unavailable"_s);
        GalleryDlInfo answer = *primary;
        co_return answer;
    }
    QCoro::Task<GalleryDlInfo> tiktokEmbed(QString url) override {
        asked.append(u"embed "_s + url);
        if (!embed)
            throw PlatformCatalogFailure(u"TikTok embed returned HTTP 404"_s);
        GalleryDlInfo answer = *embed;
        co_return answer;
    }
    // Makes facebookPage() wait, so that calls can overlap.
    bool slow = false;
    int running = 0;
    int mostAtOnce = 0;
    QCoro::Task<YtDlpVideoInfo> facebookPage(QString url) override {
        asked.append(u"facebook "_s + url);
        // Counted on entry, before the wait, so the peak includes every call still waiting.
        mostAtOnce = std::max(mostAtOnce, ++running);
        // The wait hands control back to the event loop, which lets other requests come in
        // meanwhile. Without it each call would finish before the next began and the peak would
        // stay at one.
        if (slow)
            co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        --running;
        // A copy: the task's result is moved out to its caller.
        YtDlpVideoInfo answer = facebook;
        co_return answer;
    }
};

// The extra text lands inside the payload after pageUrl, so it must start with a comma: ,"more":1
// adds a second key. Nothing is escaped here, so the arguments must already fit inside a JSON
// string.
QString catalogRequest(const QString& pageUrl, const QString& id = goodId, const QString& type = u"resolve-platform-catalog"_s,
                const QString& extra = {}) {
    // The arguments go in as one arg() call, which replaces all markers in a single pass, so a
    // percent sign in a URL is not taken for a marker.
    return uR"({"bridgeToken":"%1","requestId":"%2","type":"%3","payload":{"pageUrl":"%4"%5}})"_s.arg(tabToken, id, type,
                                                                                                     pageUrl, extra);
}

} // namespace

class BrowserCatalogRequestsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeSources> m_sources;
    std::optional<WebViewExtensionDownloadService> m_service;

    // The message carries the page and token the request claims; page and owned are what the tab
    // really has. Passing nullopt as owned gives a tab without a token.
    Json answer(const QString& message, const QString& page = postUrl, std::optional<QString> owned = tabToken) {
        return test::waitTask(m_service->handle(message, page, std::move(owned), std::nullopt));
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so the list of asked sources starts
    // empty and no service state carries over.
    void init() {
        m_sources = std::make_shared<FakeSources>();
        m_service.emplace(m_sources, testDomains());
    }

    // Each refused request gets its code, the id as read, and asks no source.
    void aRequestIsCheckedBeforeAnythingRuns_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("code");
        // The null id expected where the refusal must not repeat any id from the message.
        const QString none;
        QTest::newRow("not JSON") << u"{not json"_s << postUrl << none << u"request_invalid"_s;
        QTest::newRow("an array") << u"[1,2]"_s << postUrl << none << u"request_invalid"_s;
        // Well-formed and with a valid id, yet refused for its length, and the id is not reported
        // back.
        QTest::newRow("278,529 characters")
            << catalogRequest(postUrl, goodId, u"resolve-platform-catalog"_s, u",\"pad\":\""_s + QString(278529, u'a') + u"\""_s)
            << postUrl << none << u"request_invalid"_s;
        // The 70 brackets close properly, so this is well-formed JSON that must still be refused.
        QTest::newRow("a depth bomb") << QString(70, u'[') + QString(70, u']') << postUrl << none << u"request_invalid"_s;
        // The message holds a good id, but with a wrong token the refusal does not repeat it.
        QTest::newRow("another tabToken")
            << catalogRequest(postUrl).replace(tabToken, u"forged"_s) << postUrl << none << u"bridge_token_invalid"_s;
        // One character short. The token is right, so the refusal repeats the id as it was read.
        QTest::newRow("35-character id") << catalogRequest(postUrl, goodId.left(35)) << postUrl << goodId.left(35)
                                         << u"request_id_invalid"_s;
        QTest::newRow("a retired type") << catalogRequest(postUrl, goodId, u"download-image"_s) << postUrl << goodId
                                        << u"request_type_invalid"_s;
        QTest::newRow("a second payload key")
            << catalogRequest(postUrl, goodId, u"resolve-platform-catalog"_s, u",\"more\":1"_s) << postUrl << goodId
            << u"platform_catalog_request_invalid"_s;
        // Request and tab agree on this URL, so it is the http scheme that gets it refused.
        QTest::newRow("an http page") << catalogRequest(u"http://www.tiktok.test/@maker/video/7301234567"_s)
                                      << u"http://www.tiktok.test/@maker/video/7301234567"_s << goodId
                                      << u"request_page_mismatch"_s;
        // Differs from the tab's page only by the user name before the host.
        QTest::newRow("user info") << catalogRequest(u"https://me@www.tiktok.test/@maker/video/7301234567"_s) << postUrl
                                   << goodId << u"request_page_mismatch"_s;
        QTest::newRow("another page of the site")
            << catalogRequest(u"https://www.tiktok.test/@maker/video/7309999999"_s) << postUrl << goodId
            << u"request_page_mismatch"_s;
        // From here on the request matches the tab's page, so the refusal comes from the kind of
        // page and not from a mismatch.
        QTest::newRow("a profile page") << catalogRequest(u"https://www.tiktok.test/@maker"_s)
                                        << u"https://www.tiktok.test/@maker"_s << goodId
                                        << u"platform_catalog_page_unsupported"_s;
        QTest::newRow("another site") << catalogRequest(u"https://video.test/v/1"_s) << u"https://video.test/v/1"_s
                                      << goodId << u"platform_catalog_page_unsupported"_s;
        // The five-digit id 12345 is accepted in the Facebook test below.
        QTest::newRow("a four-digit watch id") << catalogRequest(u"https://www.facebook.test/watch?v=1234"_s)
                                               << u"https://www.facebook.test/watch?v=1234"_s << goodId
                                               << u"platform_catalog_page_unsupported"_s;
    }
    void aRequestIsCheckedBeforeAnythingRuns() {
        QFETCH(QString, message);
        QFETCH(QString, page);
        QFETCH(QString, id);
        QFETCH(QString, code);
        const Json answered = answer(message, page);
        // Compared as text so that a failure prints both answers in full.
        QCOMPARE(QString::fromStdString(answered.dump()),
                 QString::fromStdString(WebViewExtensionDownloadService::refusal(id, code).dump()));
        QVERIFY(m_sources->asked.isEmpty());
    }

    void aTabWithoutATokenTakesNoRequest() {
        // The request's own token does not help: with none held for the tab, it gets the same code
        // as a wrong token.
        QVERIFY(answer(catalogRequest(postUrl), postUrl, std::nullopt)["error"] == "bridge_token_invalid");
    }

    // A photo postUrl is one page whichever image it shows; an upper-case id passes.
    void aPhotoPostIsBoundWhateverImageItShows() {
        m_sources->primary = GalleryDlInfo{};
        m_sources->primary->items = {item(1, u"jpg"_s)};
        // The request shows image 3 and the tab image 1. The query must not count when the two
        // pages are compared.
        const Json answered = answer(catalogRequest(u"https://www.tiktok.test/@maker/photo/7301234567?image_index=3"_s,
                                             goodId.toUpper()),
                                     u"https://www.tiktok.test/@maker/photo/7301234567?image_index=1"_s);
        QVERIFY(answered["ok"] == true);
        // The source is asked for the URL without its query.
        QCOMPARE(m_sources->asked, QStringList{u"tiktok https://www.tiktok.test/@maker/photo/7301234567"_s});
        QVERIFY(answered["value"]["images"][0]["groupId"] == "7301234567");
    }

    void aTikTokPostListsItsSourcesAndImages() {
        m_sources->primary = GalleryDlInfo{};
        m_sources->primary->title = u"A post"_s;
        // Four files come in: the video and the audio become sources, the jpeg becomes an image
        // and the txt is dropped, which leaves two sources and one image.
        m_sources->primary->items = {
            item(1, u"MP4"_s,
                 {{u"User-Agent"_s, u"agent"_s}, {u"Cookie"_s, u"sid=1"_s}, {u"Authorization"_s, u"Bearer x"_s}}),
            item(2, u"m4a"_s), item(3, u"jpeg"_s), item(4, u"txt"_s)};
        const Json value = answer(catalogRequest(postUrl))["value"];
        QVERIFY(value["platform"] == "tiktok");
        QVERIFY(value["title"] == "A post");
        // The key must be present with a null value, not left out.
        QVERIFY(value["thumbnail"] == nullptr);
        QCOMPARE(value["sources"].size(), size_t(2));
        const Json video = value["sources"][0];
        QVERIFY(video["formatId"] == "tiktok-direct-1");
        QVERIFY(video["label"] == "TikTok video");
        // The extension was given as "MP4", so its case must not matter when the type is chosen.
        QVERIFY(video["mimeType"] == "video/mp4");
        // The whole object is compared, so neither Cookie nor Authorization may reach the page.
        QCOMPARE(QString::fromStdString(video["headers"].dump()), uR"({"User-Agent":"agent"})"_s);
        const Json audio = value["sources"][1];
        QVERIFY(audio["label"] == "Original audio");
        QVERIFY(audio["mimeType"] == "audio/mp4");
        QVERIFY(audio["hasVideo"] == false);
        QVERIFY(audio["isOriginalAudio"] == true);
        // A file without headers gets no headers key at all, rather than an empty object.
        QVERIFY(!audio.contains("headers"));
        QCOMPARE(value["images"].size(), size_t(1));
        // Images are numbered among themselves, not by their place in the post: this is the third
        // file, but its label counts from 1 and its index from 0.
        QVERIFY(value["images"][0]["label"] == "Image 1");
        QVERIFY(value["images"][0]["mimeType"] == "image/jpeg");
        QVERIFY(value["images"][0]["index"] == 0);
    }

    // The primary source is left empty and throws, which sends the service to the embed page. The
    // file name found there must come through as the suggested one.
    void theEmbedPageStandsInForTheCatalog() {
        m_sources->embed = GalleryDlInfo{};
        m_sources->embed->items = {item(1, u"mp4"_s)};
        m_sources->embed->items[0].filename = u"7301234567_embed.mp4"_s;
        const Json answered = answer(catalogRequest(postUrl));
        QVERIFY(answered["ok"] == true);
        QVERIFY(answered["value"]["sources"][0]["suggestedFilename"] == "7301234567_embed.mp4");
        // Now both sources fail. The list is cleared first, so it shows this request alone: the
        // post is tried, then the embed page, and the earlier good answer for the same page is not
        // reused.
        m_sources->embed.reset();
        m_sources->asked.clear();
        QVERIFY(answer(catalogRequest(postUrl))["error"] == "in_app_handoff_failed");
        QCOMPARE(m_sources->asked, (QStringList{u"tiktok "_s + postUrl, u"embed "_s + postUrl}));
    }

    void aTikTokPostOfOtherFilesIsEmpty() {
        m_sources->primary = GalleryDlInfo{};
        // The only usable file is the 97th, after 96 text files, and the answer must still be
        // empty, so the service must not look that far into a post.
        for (int i = 1; i <= 97; ++i)
            m_sources->primary->items.append(item(i, i == 97 ? u"mp4"_s : u"txt"_s));
        QVERIFY(answer(catalogRequest(postUrl))["error"] == "platform_catalog_empty");
    }

    void aFacebookVideoListsItsFormats() {
        const QString page = u"https://www.facebook.test/watch?v=12345"_s;
        m_sources->facebook.title = u"Clip"_s;
        // Three of the five formats get through. The spaces round " hd " are trimmed, while "bad
        // id" is dropped for the space inside it and f4 for being flv.
        m_sources->facebook.formats = {format(u" hd "_s, u"mp4"_s, u"avc1"_s, u"mp4a"_s, 1080),
                                       format(u"sd"_s, u"mp4"_s, u"avc1"_s, u"none"_s, 360),
                                       format(u"a1"_s, u"m4a"_s, std::nullopt, u"mp4a"_s),
                                       format(u"bad id"_s, u"mp4"_s, u"avc1"_s, u"mp4a"_s, 720),
                                       format(u"f4"_s, u"flv"_s, u"avc1"_s, u"mp4a"_s, 720)};
        const Json value = answer(catalogRequest(page), page)["value"];
        QCOMPARE(m_sources->asked, QStringList{u"facebook "_s + page});
        QVERIFY(value["platform"] == "facebook");
        QCOMPARE(value["sources"].size(), size_t(3));
        QVERIFY(value["sources"][0]["formatId"] == "hd");
        // The label is the format id in upper case followed by the height.
        QVERIFY(value["sources"][0]["label"] == "HD - 1080p");
        // The source points at the page itself, since the formats carry no URL of their own here.
        QVERIFY(value["sources"][0]["url"] == toStdString(page));
        QVERIFY(value["sources"][1]["label"] == "SD - 360p");
        QVERIFY(value["sources"][1]["hasAudio"] == false);
        // No video codec was reported for a1, and that counts as having no video.
        QVERIFY(value["sources"][2]["hasVideo"] == false);
        QVERIFY(value["sources"][2]["mimeType"] == "audio/mp4");
        QVERIFY(value["sources"][2]["audioTrackId"] == "a1");
        QVERIFY(value["images"].empty());

        // With only an audio track left the catalog counts as empty, although the same kind of
        // track was listed beside the videos above.
        m_sources->facebook.formats = {format(u"a1"_s, u"m4a"_s, u"none"_s, u"mp4a"_s)};
        QVERIFY(answer(catalogRequest(page), page)["error"] == "platform_catalog_empty");
    }

    // Five tabs ask at once: two extractions run at a time, and each request gets its answer.
    void atMostTwoExtractionsRunAtOnce() {
        const QString page = u"https://www.facebook.test/reel/123456"_s;
        m_sources->facebook.formats = {format(u"hd"_s, u"mp4"_s, u"avc1"_s, u"mp4a"_s, 720)};
        m_sources->slow = true;
        std::vector<QCoro::Task<Json>> asking;
        asking.reserve(5);
        for (int i = 0; i < 5; ++i)
            asking.push_back(m_service->handle(catalogRequest(page), page, tabToken, std::nullopt));
        for (QCoro::Task<Json>& task : asking) {
            // A task can only be moved, not copied, so it is handed over to waitTask().
            const Json answered = test::waitTask(std::move(task));
            QVERIFY2(answered["ok"] == true, answered.dump().c_str());
        }
        // The five requests share one id and one page, yet each must get its own extraction.
        QCOMPARE(m_sources->asked.size(), 5);
        // An exact two shows both that the limit holds and that requests really do overlap;
        // running them one by one would give 1.
        QCOMPARE(m_sources->mostAtOnce, 2);
    }

    // The answer reaches the page as the text it was, whatever it holds.
    void theResultScriptCannotBeBrokenOutOf() {
        // The error text holds a quote and bracket that could end a call, script tags, a comment
        // start, a backslash, the two Unicode line separators and a letter outside ASCII.
        const Json answered{{"requestId", goodId.toStdString()},
                            {"ok", false},
                            {"error", "\"');</script><script>alert(1)//\\ \u2028 \u2029 caf\u00e9"}};
        const QString script = WebViewExtensionDownloadService::resultScript(answered);
        for (const QChar c : script)
            QVERIFY2(c.unicode() < 128, qPrintable(script));
        // An HTML parser ends a script element at its closing tag even inside a string literal, so
        // this pair of characters must be escaped.
        QVERIFY(!script.contains(u"</"_s));
        QJSEngine engine;
        // The engine has no page, so this supplies the two things the script uses: a document that
        // keeps the detail of the last event, and a CustomEvent constructor.
        engine.evaluate(u"var received; var document = {dispatchEvent: (e) => { received = e.detail; }};"
                        "function CustomEvent(name, init) { this.type = name; this.detail = init.detail; }"_s);
        const QJSValue run = engine.evaluate(script);
        QVERIFY2(!run.isError(), qPrintable(run.toString()));
        const QString received = engine.globalObject().property(u"received"_s).toString();
        // The event carries the answer as JSON text, which must parse back to an equal value.
        QVERIFY(Json::parse(received.toStdString()) == answered);

        // The repeats' script: the same answer under each id, ids and all
        // kept inside their literals, the key order the answer's own.
        const QStringList ids{goodId, u"'</script>\"\u2028"_s};
        const QString repeats = WebViewExtensionDownloadService::resultScript(answered, ids);
        for (const QChar c : repeats)
            QVERIFY2(c.unicode() < 128, qPrintable(repeats));
        QVERIFY(!repeats.contains(u"</"_s));
        // Replaces the handler in the same engine with one that collects every event, since this
        // script sends one for each id.
        engine.evaluate(u"var all = []; document.dispatchEvent = (e) => all.push(e.detail);"_s);
        const QJSValue again = engine.evaluate(repeats);
        QVERIFY2(!again.isError(), qPrintable(again.toString()));
        const QJSValue all = engine.globalObject().property(u"all"_s);
        QCOMPARE(all.property(u"length"_s).toInt(), 2);
        for (int i = 0; i < 2; ++i) {
            Json expected = answered;
            // Assigning to an existing key keeps its place, so comparing the dumped text also
            // checks the order of the keys.
            expected["requestId"] = ids.at(i).toStdString();
            const Json got = Json::parse(all.property(i).toString().toStdString());
            QCOMPARE(QString::fromStdString(got.dump()), QString::fromStdString(expected.dump()));
        }
    }
};

KORVEL_TEST_CLASS(BrowserCatalogRequestsTest);

#include "tst_browser_catalog_requests.moc"
