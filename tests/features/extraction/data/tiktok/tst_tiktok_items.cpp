/*
 * Checks how TikTok media is chosen, remembered and routed: a selector text is parsed, matched
 * against the items of a resolved gallery, and resolved infos are kept for a limited time under
 * several keys. The small builders at the top make galleries whose item index identifies the
 * result, so expectations are plain numbers. Lifetimes are driven by a ManualClock, which moves
 * when a test advances it. The last case wires the real chain, use case to gallery source to
 * catalog to resolver source, against a local server, with one clock and one timer source shared
 * by the parts that take them.
 */
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/gallerydl/gallery_resolved_infos.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/data/tiktok/tikwm_data_source.h"
#include "features/extraction/data/tiktok/tikwm_request_queue.h"
#include "features/extraction/domain/extraction/extraction_cookie_browsers.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/extraction/domain/usecases/extraction_fakes.h"
#include "resolver_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::waitTask;

namespace {

GalleryDlItem item(int index, const QString& extension, std::optional<TikTokVariantIdentity> variant = {},
                   std::optional<QString> label = {}, std::optional<qint64> size = {})
{
    GalleryDlItem i;
    i.index = index;
    i.url = QStringLiteral("https://cdn.example/%1.%2").arg(index).arg(extension);
    i.extension = extension;
    i.tiktokVariant = variant;
    i.label = label;
    i.filesize = size;
    return i;
}

GalleryDlInfo infoOf(const QString& url, QList<GalleryDlItem> items)
{
    GalleryDlInfo info;
    info.url = url;
    info.items = std::move(items);
    return info;
}

// Reduces a found item to its index, so a mismatch is about a number and "nothing found" compares
// equal to std::nullopt.
std::optional<int> indexOf(const std::optional<GalleryDlItem>& found)
{
    return found ? std::optional<int>(found->index) : std::nullopt;
}

// A tool lookup that finds no path. With it the gallery source has no binary to run, so a result
// has to come through the injected refresher.
QCoro::Task<std::optional<QString>> noTool() { co_return std::nullopt; }

} // namespace

class TikTokItemsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectorsFromRanges_data()
    {
        // An empty kind together with photo 0 stands for a text that parse() refuses. For the
        // video and audio rows the 0 means that the selector has no photo index.
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("photo");
        QTest::newRow("video") << "tiktok:video" << "video" << 0;
        QTest::newRow("hd") << "tiktok:video:hd" << "video_hd" << 0;
        QTest::newRow("watermark") << "tiktok:video:watermark" << "video_watermark" << 0;
        QTest::newRow("audio") << "tiktok:audio" << "audio" << 0;
        QTest::newRow("photo 99") << "tiktok:photo:99" << "photo" << 99;
        // Photo numbers have one spelling: "03" is refused although 3 is in range. With the
        // neighbouring rows this fixes the upper bound too: 99 parses, 100 does not.
        QTest::newRow("leading zero") << "tiktok:photo:03" << "" << 0;
        QTest::newRow("photo 100") << "tiktok:photo:100" << "" << 0;
        // A bare item index belongs to another kind of range and must not be read as a TikTok
        // selector.
        QTest::newRow("index") << "3" << "" << 0;
    }
    void selectorsFromRanges()
    {
        QFETCH(QString, range);
        QFETCH(QString, kind);
        QFETCH(int, photo);
        const auto selector = TikTokItemSelector::parse(range);
        // A refused text is folded into the same values as the row's defaults, which lets accepted
        // and refused rows share these two comparisons.
        QCOMPARE(selector ? selector->kind : QString(), kind);
        QCOMPARE(selector ? selector->photoIndex.value_or(0) : 0, photo);
    }

    void itemChoice()
    {
        using S = TikTokMediaSelector;
        // The sizes work against the wanted order on purpose: the watermarked video is the largest
        // at 99, HD has 90 and SD 50. A choice by size alone would therefore return item 3.
        const GalleryDlInfo resolver = infoOf(
            "u", {item(1, "mp4", TikTokVariantIdentity{S::sdVideoNoWatermark, "play", {}}, "No watermark", 50),
                  item(2, "mp4", TikTokVariantIdentity{S::hdVideoNoWatermark, "hdplay", {}}, "HD - no watermark", 90),
                  item(3, "mp4", TikTokVariantIdentity{S::videoWithWatermark, "wmplay", {}}, "With watermark", 99),
                  item(4, "mp3", TikTokVariantIdentity{S::originalAudio, "music", {}}),
                  item(5, "jpg", TikTokVariantIdentity{S::photo, "images[0]", 1})});
        // Plain "video" takes the HD variant, item 2, over the larger watermarked item 3. The
        // named kinds that follow must hit their own variant.
        QCOMPARE(indexOf(selectTikTokItem(resolver, {"video", {}})), 2);
        QCOMPARE(indexOf(selectTikTokItem(resolver, {"video_sd", {}})), 1);
        QCOMPARE(indexOf(selectTikTokItem(resolver, {"video_watermark", {}})), 3);
        QCOMPARE(indexOf(selectTikTokItem(resolver, {"audio", {}})), 4);
        QCOMPARE(indexOf(selectTikTokItem(resolver, {"photo", 1})), 5);
        // A photo number that the post does not have gives nothing; there is no fallback to the
        // nearest photo. A photo selector without a number gives nothing either.
        QCOMPARE(indexOf(selectTikTokItem(resolver, {"photo", 2})), std::nullopt);
        QCOMPARE(indexOf(selectTikTokItem(resolver, {"photo", {}})), std::nullopt);

        // gallery-dl results carry no variants: position and extension decide.
        const GalleryDlInfo gallery =
            infoOf("u", {item(1, "jpg"), item(2, "mp4"), item(3, "png"), item(4, "webp"), item(5, "m4a")});
        // Photos are counted among the image items alone: jpg is the first, png the second and
        // webp the third, so photo 3 is item 4 and the mp4 in between is skipped.
        QCOMPARE(indexOf(selectTikTokItem(gallery, {"photo", 3})), 4);
        QCOMPARE(indexOf(selectTikTokItem(gallery, {"audio", {}})), 5);
        // The mp4 carries no variant that says it is HD, so a request for HD finds nothing instead
        // of taking a video of unknown quality.
        QCOMPARE(indexOf(selectTikTokItem(gallery, {"video_hd", {}})), std::nullopt);

        // Equal scores: only a strictly larger file replaces the earlier item.
        QCOMPARE(indexOf(selectPreferredTikTokVideo({item(1, "mp4", {}, {}, 10), item(2, "mp4")})), 1);
        // An absent size loses against 10, so the later item takes over here. In the pair before,
        // the later item has no size and the first one stays.
        QCOMPARE(indexOf(selectPreferredTikTokVideo({item(1, "mp4"), item(2, "mp4", {}, {}, 10)})), 2);
        // A list without any video yields nothing rather than its first item.
        QCOMPARE(indexOf(selectPreferredTikTokVideo({item(1, "jpg")})), std::nullopt);
    }

    void tiktokHosts()
    {
        QVERIFY(isTikTokUrl(QStringLiteral("https://vm.tiktok.com/ZMabc/")));
        QVERIFY(isTikTokUrl(QStringLiteral("https://WWW.TikTok.com/@a/video/1")));
        // The host has to be tiktok.com itself or end in ".tiktok.com". This host ends with the
        // bare name and the next one begins with it, so neither a plain suffix test nor a prefix
        // test would do.
        QVERIFY(!isTikTokUrl(QStringLiteral("https://nottiktok.com/@a/video/1")));
        QVERIFY(!isTikTokUrl(QStringLiteral("https://tiktok.com.evil.example/@a/video/1")));
    }

    // Fresh for 900 seconds, bound included; then gone under every alias.
    void memoryLifetimeAndAliases()
    {
        const auto clock = std::make_shared<test::ManualClock>();
        GalleryResolvedInfos memory(clock);
        const QString page = QStringLiteral("https://www.tiktok.com/@a/video/1");
        // The upper-case host and the fragment are normalised away, so the requested URL and the
        // page URL fall on one key, hence a count of 1.
        memory.remember(QStringLiteral("https://WWW.tiktok.com/@a/video/1#top"), infoOf(page, {item(1, "mp4")}),
                        std::nullopt);
        QCOMPARE(memory.keyCount(), 1);
        // The proxy is part of the key. The short link and the page are both new for this proxy,
        // which adds two keys to the one already there: 1 + 2 = 3.
        memory.remember(QStringLiteral("https://vm.tiktok.com/x/"), infoOf(page, {item(1, "mp4")}),
                        QStringLiteral("http://127.0.0.1:3128"));
        QCOMPARE(memory.keyCount(), 3);
        clock->advance(std::chrono::seconds(900));
        QVERIFY(memory.item(page, 1, std::nullopt));
        // A fresh info still answers only for indexes it contains.
        QVERIFY(!memory.item(page, 2, std::nullopt));
        clock->advance(std::chrono::seconds(1));
        // The lookup at 901 seconds finds the info expired and drops it under both of its keys,
        // the short link and the page, so 3 becomes 1. The key without a proxy is just as old but
        // still counted, because no lookup has touched it yet.
        QVERIFY(!memory.item(QStringLiteral("https://vm.tiktok.com/x/"), 1, QStringLiteral("http://127.0.0.1:3128")));
        QCOMPARE(memory.keyCount(), 1);
    }

    // Stale entries go when something new is remembered; the map never grows past its bound.
    void memoryIsBounded()
    {
        const auto clock = std::make_shared<test::ManualClock>();
        GalleryResolvedInfos memory(clock);
        memory.remember(QStringLiteral("https://old.example/1"), infoOf("https://old.example/1", {}), std::nullopt);
        clock->advance(std::chrono::seconds(901));
        // Request and page URL are equal here, so a round adds one key. The 1 ms steps give the
        // entries distinct ages, and 600 of them add up to 0.6 seconds, far from the 900 second
        // lifetime. Entry 0 can thus only be lost to the bound, which has to be below 600 for this
        // case to reach it.
        for (int i = 0; i < 600; ++i) {
            const QString url = QStringLiteral("https://g.example/%1").arg(i);
            memory.remember(url, infoOf(url, {item(1, "jpg")}), std::nullopt);
            clock->advance(std::chrono::milliseconds(1));
        }
        QCOMPARE(memory.keyCount(), GalleryResolvedInfos::kMaxKeys);
        QVERIFY(!memory.item(QStringLiteral("https://g.example/0"), 1, std::nullopt));
        QVERIFY(memory.item(QStringLiteral("https://g.example/599"), 1, std::nullopt));
    }

    void resolverRouteRefusesOtherUrls()
    {
        int refreshes = 0;
        GalleryDlDataSource::Options options;
        options.binaryPath = [] { return noTool(); };
        // Counts its calls, which lets the test tell a refusal made before the refresher from one
        // made after it.
        options.tiktokInfoRefresher = [&refreshes](QString url, std::optional<QString>) -> QCoro::Task<GalleryDlInfo> {
            ++refreshes;
            co_return infoOf(url, {item(1, "mp4")});
        };
        const auto galleryDl = std::make_shared<GalleryDlDataSource>(options);
        // A TikTok photo page is refused just like a foreign host: this route takes video URLs.
        for (const QString& url : {QStringLiteral("https://www.tiktok.com/@a/photo/1"),
                                  QStringLiteral("https://www.instagram.com/p/x/")}) {
            try {
                waitTask(galleryDl->resolveTikTokInfo(url, std::nullopt));
                // Reached only when nothing was thrown; QFAIL then ends the case.
                QFAIL("resolved");
            } catch (const GalleryDlException& e) {
                QVERIFY(e.type() == GalleryDlErrorType::unsupportedUrl);
                QCOMPARE(e.message(), QStringLiteral("TikWM receipt resolver is not available"));
            }
        }
        QCOMPARE(refreshes, 0);
        waitTask(galleryDl->resolveTikTokInfo(QStringLiteral("https://www.tiktok.com/@a/video/1"), std::nullopt));
        QCOMPARE(refreshes, 1);
    }

    // A TikTok video URL extracts through the resolver service, end to end.
    void extractionOfATikTokVideo()
    {
        QTemporaryDir dir;
        test::ResolverServer server(dir.path());
        server.answerJson(test::ResolverAnswers::videoPost());
        const auto clock = std::make_shared<test::ManualClock>();
        const auto timers = std::make_shared<test::ManualTimerSource>(clock);
        // Handed on as a raw pointer, so it is declared before the resolver and the objects that
        // hold it, and is destroyed after them.
        QNetworkAccessManager client;
        TikwmDataSource::Options tikwm;
        tikwm.host = server.host();
        tikwm.sharedClient = &client;
        tikwm.timers = timers;
        tikwm.queue = std::make_shared<TikwmRequestQueue>(clock, timers);
        // The local server presents its own certificate, which the system store does not know;
        // without this the TLS handshake fails and no answer is read.
        tikwm.extraTrusted = QSslCertificate::fromPath(server.certificatePath());
        const auto resolver = std::make_shared<TikwmDataSource>(tikwm);
        TikTokCatalogDataSource::Options catalogOptions;
        // The lambda owns a reference to the resolver, so the resolver lives as long as the
        // catalog options that hold the lambda. The refresher below keeps the catalog alive in the
        // same way.
        catalogOptions.resolve = [resolver](QString url, std::optional<QString> proxy) {
            return resolver->resolvePost(url, proxy);
        };
        catalogOptions.clock = clock;
        const auto catalog = std::make_shared<TikTokCatalogDataSource>(catalogOptions);
        GalleryDlDataSource::Options galleryOptions;
        galleryOptions.binaryPath = [] { return noTool(); };
        galleryOptions.clock = clock;
        galleryOptions.tiktokInfoRefresher = [catalog](QString url, std::optional<QString> proxy) {
            return catalog->refreshInfo(url, proxy);
        };
        const auto galleryDl = std::make_shared<GalleryDlDataSource>(galleryOptions);
        ExtractVideoInfoUseCase::Dependencies deps;
        // Left without a script: its answer function is empty, so a route through yt-dlp would
        // throw instead of passing as a success.
        deps.ytdlp = std::make_shared<test::FakeYtDlp>(timers);
        deps.galleryDl = galleryDl;
        deps.circuitBreaker = std::make_shared<test::RecordingBreaker>();
        deps.policies = std::make_shared<test::SilentRuntimePolicies>();
        deps.cookieSources = std::make_shared<ExtractionCookieBrowsers>(clock);
        deps.failureReports = std::make_shared<test::RecordingFailureReports>();
        deps.articleMetadata = std::make_shared<test::ScriptedArticleMetadata>();
        deps.timers = timers;
        const auto useCase = ExtractVideoInfoUseCase::create(deps);

        ExtractionRequest request;
        request.url = QStringLiteral("https://www.tiktok.com/@owl/video/7350000000000000001");
        const Result<VideoInfo> result = waitTask(useCase->call(request));
        QVERIFY(result.isSuccess());
        const VideoInfo info = result.dataOrThrow();
        // The qualities carry locators, not media addresses: "gallerydl:" followed by a TikTok
        // selector text. The order is compared as well and follows the resolver's items, SD, HD,
        // watermark, audio.
        QStringList locators;
        for (const Quality& quality : info.availableQualities)
            locators.append(quality.encryptedUrl);
        QCOMPARE(locators, (QStringList{"gallerydl:tiktok:video:sd", "gallerydl:tiktok:video:hd",
                                        "gallerydl:tiktok:video:watermark", "gallerydl:tiktok:audio"}));
        QCOMPARE(info.platform, QStringLiteral("tiktok"));
        // The whole extraction costs one request to the service.
        QCOMPARE(server.requestCount(), 1);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
KORVEL_TEST_CLASS(TikTokItemsTest);
#include "tst_tiktok_items.moc"
