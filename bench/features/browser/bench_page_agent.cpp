// The page agent's bridge on the application's side: a forged catalog
// request refused (the token check comes first, as for any page script that
// fires the agent's event), the answer script of a full catalog, and the
// play address read from a 1 MiB embed page against one plain global match
// over the same text.
#include "core/platform/timer_source.h"
#include "features/browser/data/tiktok_embed_fallback_resolver.h"
#include "features/browser/domain/web_view_extension_download_service.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace korvel;

namespace {

// Sources that throw when called, since a request refused for its token must not get as far as an
// extraction. The methods are plain functions, not coroutines, so the throw comes at the call and
// not at an await.
struct NoSources final : PlatformCatalogSources {
    QCoro::Task<GalleryDlInfo> tiktokPost(QString) override { throw std::logic_error("not asked"); }
    QCoro::Task<GalleryDlInfo> tiktokEmbed(QString) override { throw std::logic_error("not asked"); }
    QCoro::Task<YtDlpVideoInfo> facebookPage(QString) override { throw std::logic_error("not asked"); }
};

// The request is well formed and its `pageUrl` equals the page it is said to come from, which
// leaves the token as the thing to refuse. The error is compared in each iteration, so a refusal
// for some other reason is not timed as this one.
void refuseAForgedRequest(benchmark::State& state) {
    WebViewExtensionDownloadService service(std::make_shared<NoSources>());
    const QString page = QStringLiteral("https://www.tiktok.com/@maker/video/7301234567");
    const QString forged = QStringLiteral(
        R"({"bridgeToken":"forged","requestId":"6a1e2b3c-4d5e-4f60-8a7b-9c0d1e2f3a4b","type":"resolve-platform-catalog",)"
        R"("payload":{"pageUrl":"https://www.tiktok.com/@maker/video/7301234567"}})");
    const std::optional<QString> token = QStringLiteral("0f8c2d4e-1b3a-4c5d-8e9f-a0b1c2d3e4f5");
    for (auto _ : state) {
        Json answer = QCoro::waitFor(service.handle(forged, page, token, std::nullopt));
        if (answer["error"] != "bridge_token_invalid")
            state.SkipWithError("the forged request was not refused for its token");
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(refuseAForgedRequest)->Unit(benchmark::kMicrosecond);

// The catalog is built before the loop, so only the writing of the script is timed. Entry 0 has
// the format id `tiktok-direct-1`, entry 95 `tiktok-direct-96`.
void writeTheAnswerOfNinetySixEntries(benchmark::State& state) {
    Json sources = Json::array();
    for (int i = 0; i < 96; ++i)
        sources.push_back(Json{{"url", "https://v16-webapp.tiktokcdn.com/video/tos/" + std::to_string(i) +
                                           "/clip.mp4?mime_type=video_mp4&expire=1700000000&signature=abcdef"},
                               {"recipeKind", "direct"},
                               {"formatId", "tiktok-direct-" + std::to_string(i + 1)},
                               {"label", "TikTok video \u2028 </script>"},
                               {"mimeType", "video/mp4"},
                               {"hasVideo", true},
                               {"hasAudio", true},
                               {"headers", Json{{"User-Agent", "Mozilla/5.0"}, {"Referer", "https://www.tiktok.com/"}}}});
    // `images` is an explicit empty array, because a default Json value would be written as null
    // instead of `[]`.
    const Json answer{{"requestId", "6a1e2b3c-4d5e-4f60-8a7b-9c0d1e2f3a4b"},
                      {"ok", true},
                      {"value", Json{{"type", "PlatformCatalog"}, {"platform", "tiktok"}, {"title", "A post"},
                                     {"thumbnail", nullptr}, {"sources", sources}, {"images", Json::array()}}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(WebViewExtensionDownloadService::resultScript(answer));
}
BENCHMARK(writeTheAnswerOfNinetySixEntries)->Unit(benchmark::kMicrosecond);

// A 1 MiB embed page: script and markup with many addresses, the CDN's
// image addresses among them, and the play address near its end.
QString embedPage() {
    QString page;
    // Stops 400 characters short of 1 MiB, room for the last item (about 146 characters) and the
    // closing script (114). That makes some 7,200 items with two addresses each. The size counts
    // UTF-16 units, so the string takes about twice that in memory. `arg` fills both `%1` marks
    // with the same number.
    for (int i = 0; page.size() < (1 << 20) - 400; ++i)
        page += QStringLiteral("<div class=\"item\"><a href=\"https://www.tiktok.com/@maker/video/%1\">post</a>"
                               "<img src=\"https://p16-sign.tiktokcdn.com/obj/image/%1.jpeg\"></div>\n")
                    .arg(i);
    // The ampersand is written as `&amp;`, as in HTML text, so the address in the page is not yet
    // in its plain form.
    return page + QStringLiteral("<script>var play = \"https://v16m.tiktokcdn-us.com/video/tos/useast/clip.mp4?"
                                 "a=1&amp;mime_type=video_mp4\";</script>");
}

// Only the search in text already at hand is timed: the resolver needs a network client and timers
// to be built, but no request is made here. Both are declared before it and so outlive it.
void readThePlayAddressOfAnEmbedPage(benchmark::State& state) {
    QNetworkAccessManager client;
    QtTimerSource timers;
    const TikTokEmbedFallbackResolver resolver(client, timers);
    const QString page = embedPage();
    for (auto _ : state) {
        if (!resolver.extractPlayUrl(page))
            state.SkipWithError("no play address found");
    }
}
BENCHMARK(readThePlayAddressOfAnEmbedPage)->Unit(benchmark::kMillisecond);

// The yardstick for the resolver: one pass that finds each address and does nothing but count it.
// The expression is static, so it is built once and not per run.
void matchEveryAddressOnce(benchmark::State& state) {
    // An address runs up to a quote, white space or an angle bracket. `&` and `;` are not among
    // the stops, so the play address matches whole, its `&amp;` included.
    static const QRegularExpression addresses(QStringLiteral("https://[^\"'\\s<>]+"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString page = embedPage();
    for (auto _ : state) {
        int found = 0;
        // `globalMatch` hands out matches one at a time, and it is `next()` that moves on; without
        // it the loop would not end.
        for (auto match = addresses.globalMatch(page); match.hasNext(); match.next())
            ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(matchEveryAddressOnce)->Unit(benchmark::kMillisecond);

} // namespace
