// The page agent's bridge in a real page: a page firing 1,000 catalog
// requests within 1 s (one extraction for all of them, and how long the
// application's loop is held up meanwhile), and what the bridge's listeners
// cost a page's own events, with the bridge against without it.

#include "browser_web_engine_program.h"
#include "features/browser/presentation/browser_tab.h"
#include "support/english_translations.h"
#include "support/local_http_server.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr int requestCount = 1000;

// A TikTok post whose catalog takes 1.5 s to come, so that every request
// of the burst finds it running.
struct SlowPost final : PlatformCatalogSources {
    std::atomic<int> asked{0};
    QCoro::Task<GalleryDlInfo> tiktokPost(QString url) override {
        ++asked;
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(1500);
        co_await wait;
        GalleryDlInfo info;
        info.url = url;
        for (int i = 1; i <= 6; ++i) {
            GalleryDlItem item;
            item.index = i;
            item.extension = i <= 3 ? QStringLiteral("mp4") : QStringLiteral("jpg");
            item.url = QStringLiteral("https://v16.tiktokcdn.com/video/tos/%1.%2").arg(i).arg(item.extension);
            info.items.append(item);
        }
        co_return info;
    }
    QCoro::Task<GalleryDlInfo> tiktokEmbed(QString) override {
        throw PlatformCatalogFailure(QStringLiteral("none"));
    }
    QCoro::Task<YtDlpVideoInfo> facebookPage(QString) override {
        throw PlatformCatalogFailure(QStringLiteral("none"));
    }
};

// The post page: it keeps the answers to its own requests (their ids begin
// with "0000beef") and can fire a burst, or time its own events.
const char* postPage =
    "<html><head><title>Post</title><script>"
    "window.answers = 0;"
    "document.addEventListener('__korvel_inapp_download_result', (e) => {"
    "  if (JSON.parse(e.detail).requestId.startsWith('0000beef')) window.answers++; });"
    "function burst(total) {"
    "  let sent = 0;"
    "  const tick = setInterval(() => {"
    "    for (let i = 0; i < total / 100; ++i, ++sent) {"
    "      const id = '0000beef-0000-4000-8000-' + String(sent).padStart(12, '0');"
    "      document.dispatchEvent(new CustomEvent('__korvel_inapp_download_request', {detail: JSON.stringify("
    "        {requestId: id, type: 'resolve-platform-catalog', payload: {pageUrl: location.href}})}));"
    "    }"
    "    if (sent >= total) clearInterval(tick);"
    "  }, 10);"
    "}"
    "function ownEvents(total) {"
    "  let seen = 0;"
    "  const own = () => seen++;"
    "  document.body.addEventListener('keydown', own);"
    "  document.body.addEventListener('pointerdown', own);"
    "  const start = performance.now();"
    "  for (let i = 0; i < total; ++i) {"
    "    document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"
    "    document.body.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true}));"
    "  }"
    "  return seen === 2 * total ? performance.now() - start : -1;"
    "}"
    "</script></head><body><p>a post</p></body></html>";

struct Shared {
    EnglishTranslations english;
    QTemporaryDir root;
    LocalHttpServer server{TestCertificate::create(root.path())};
    std::shared_ptr<WebViewEnvironmentService> environment;
    std::shared_ptr<YouTubeWebViewSnapshotService> snapshots =
        std::make_shared<YouTubeWebViewSnapshotService>(std::make_shared<SystemClock>());

    Shared() {
        server.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(postPage, "text/html");
        });
        server.start();
        // Every site is the local server, whose certificate this program takes.
        resolveEveryHostTo(server.port(), "--ignore-certificate-errors");
        environment = webEngineEnvironment(root.path());
    }

    static Shared& get() {
        static Shared shared;
        return shared;
    }
};

QString evaluate(BrowserTab& tab, const QString& script) {
    auto running = tab.controller()->runJavaScriptReturningResult(script, std::chrono::seconds(30));
    const std::optional<QVariant> answer = QCoro::waitFor(std::move(running));
    return answer ? answer->toString() : QString();
}

// A browser on a TikTok post, its page loaded and, when `bridged`, its
// bridge ready; none on failure.
std::unique_ptr<BrowserScreenFixture> openPost(benchmark::State& state,
                                               std::shared_ptr<PlatformCatalogSources> sources, bool bridged,
                                               const QString& post) {
    Shared& shared = Shared::get();
    auto screen = std::make_unique<BrowserScreenFixture>(shared.environment, shared.snapshots, false, true,
                                                         std::move(sources));
    screen->rules->setMediaSniffingEnabled(bridged);
    screen->state->start();
    if (!screen->view ||
        !QTest::qWaitFor([&] { return screen->state->status() == BrowserScreenState::Ready; }, 30000)) {
        state.SkipWithError("the browser did not start");
        return nullptr;
    }
    screen->state->openPage(post);
    BrowserTab* tab = screen->state->activeTab();
    const bool ready = QTest::qWaitFor(
        [&] {
            return tab->title() == u"Post" && !tab->loading() &&
                   evaluate(*tab, QStringLiteral("String(!!window[Symbol.for('korvel.pageAgent')])")) ==
                       (bridged ? u"true" : u"false");
        },
        30000);
    if (!ready) {
        state.SkipWithError("the post did not load");
        return nullptr;
    }
    return screen;
}

// 1,000 catalog requests in 1 s from one page: the extractions run, the
// longest time the application's loop went unserved, and (the iteration's
// time) the time until every request had its answer.
void BM_ThousandCatalogRequests(benchmark::State& state) {
    qint64 longest = 0;
    int extractions = 0;
    for (auto _ : state) {
        auto sources = std::make_shared<SlowPost>();
        auto screen =
            openPost(state, sources, true, QStringLiteral("https://www.tiktok.com/@maker/video/7301234567"));
        if (!screen)
            return;
        BrowserTab& tab = *screen->state->activeTab();
        // The agent's own request on load is answered first.
        if (!QTest::qWaitFor([&] { return tab.media().size() == 6; }, 30000)) {
            state.SkipWithError("the agent's own catalog did not come");
            return;
        }
        const int before = sources->asked;
        QElapsedTimer since;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            longest = std::max(longest, since.nsecsElapsed());
            since.restart();
        });
        QElapsedTimer clock;
        clock.start();
        since.start();
        watch.start();
        evaluate(tab, QStringLiteral("burst(%1); 1").arg(requestCount));
        const bool answered = QTest::qWaitFor(
            [&] {
                return evaluate(tab, QStringLiteral("String(window.answers)")) ==
                       QString::number(requestCount);
            },
            60000);
        watch.stop();
        if (!answered) {
            state.SkipWithError("not every request was answered");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        extractions = std::max(extractions, sources->asked - before);
    }
    // The worst of the runs.
    state.counters["most_extractions"] = extractions;
    state.counters["longest_loop_stall_ms"] = longest / 1e6;
}
BENCHMARK(BM_ThousandCatalogRequests)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// 20,000 of a page's own key and pointer events, timed in the page, with
// the bridge's listeners in the page and without them; the median of 9 each.
void BM_PageEventsWithAndWithoutTheBridge(benchmark::State& state) {
    const QString post = QStringLiteral("https://www.tiktok.com/@maker/photo/7301234567");
    auto with = openPost(state, std::make_shared<NoCatalogSources>(), true, post);
    auto without = openPost(state, std::make_shared<NoCatalogSources>(), false, post);
    if (!with || !without)
        return;
    const auto time = [&](BrowserScreenFixture& screen) {
        return evaluate(*screen.state->activeTab(), QStringLiteral("String(ownEvents(10000))")).toDouble();
    };
    std::vector<double> bridged;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            bridged.push_back(time(*with));
            bare.push_back(time(*without));
        }
    }
    std::sort(bridged.begin(), bridged.end());
    std::sort(bare.begin(), bare.end());
    if (bridged.front() < 0 || bare.front() < 0) {
        state.SkipWithError("a page missed its own events");
        return;
    }
    state.counters["with_bridge_ms"] = bridged[bridged.size() / 2];
    state.counters["without_ms"] = bare[bare.size() / 2];
    state.counters["with_over_without"] = bridged[bridged.size() / 2] / bare[bare.size() / 2];
}
BENCHMARK(BM_PageEventsWithAndWithoutTheBridge)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
