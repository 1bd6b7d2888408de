// What the in-app browser costs a person: the first and the return visit
// to the destination, a page of many pictures against a bare web view, the
// engine's processor use while the destination is hidden over an animated
// page, and the memory with one and five tabs open.

#include "browser_web_engine_program.h"
#include "core/services/web_view/web_view_environment.h"
#include "features/browser/data/browser_ad_host_list.h"
#include "features/browser/presentation/browser_tab.h"
#include "support/english_translations.h"
#include "support/local_http_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <algorithm>
#include <optional>
#include <vector>
#include <string>

using namespace korvel;
using namespace korvel::test;

namespace {

// A page that draws every frame: a canvas redrawn on each animation frame.
const char* animatedPage = "<html><head><title>animated</title></head><body><canvas id=c width=400 height=300>"
                           "</canvas><script>const c=document.getElementById('c').getContext('2d');let n=0;"
                           "(function draw(){c.fillStyle='hsl('+(n++%360)+',80%,50%)';c.fillRect(0,0,400,300);"
                           "requestAnimationFrame(draw);})();</script></body></html>";

// The engine itself (a bare view as much as a tab, the server having
// answered every picture) leaves a page of 150 or more pictures loading past
// 30 s at 80 to 100 %, so the comparison runs on 120.
constexpr int pictureCount = 120;
constexpr char onePixelGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04"
                               "\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;";

// A page of pictures, each its own address, named by the run.
std::string picturesPage(const std::string& run) {
    std::string page = "<html><head><title>pictures</title></head><body>";
    for (int i = 0; i < pictureCount; ++i)
        page += "<img width=8 height=8 src=\"/picture/" + run + "-" + std::to_string(i) + ".gif\">";
    return page + "</body></html>";
}

// The process's shared parts: the server, one web view environment, and
// the translations; made on first use, kept for the program.
struct Shared {
    EnglishTranslations english;
    LocalHttpServer server;
    QTemporaryDir root;
    std::shared_ptr<WebViewEnvironmentService> environment;
    std::shared_ptr<YouTubeWebViewSnapshotService> snapshots =
        std::make_shared<YouTubeWebViewSnapshotService>(std::make_shared<SystemClock>());

    Shared() {
        server.server().Get(".*", [](const httplib::Request& request, httplib::Response& response) {
            // Every run asks afresh: the cache would answer a second view.
            response.set_header("Cache-Control", "no-store");
            if (request.path == "/animated")
                response.set_content(animatedPage, "text/html");
            else if (request.path == "/pictures")
                response.set_content(picturesPage(request.get_param_value("run")), "text/html");
            else if (request.path.rfind("/picture/", 0) == 0)
                response.set_content(std::string(onePixelGif, sizeof onePixelGif - 1), "image/gif");
            else
                response.set_content("<html><head><title>page</title></head><body>a page</body></html>",
                                     "text/html");
        });
        server.start();
        resolveEveryHostTo(server.port());
        environment = webEngineEnvironment(root.path());
    }

    static Shared& get() {
        static Shared shared;
        return shared;
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A browser destination with the shipped ad host list, started.
std::unique_ptr<BrowserScreenFixture> openBrowser(benchmark::State& state, bool active = true) {
    Shared& shared = Shared::get();
    auto screen = std::make_unique<BrowserScreenFixture>(shared.environment, shared.snapshots, false, active);
    if (const auto list = BrowserAdHostList::read(QString::fromLatin1(BrowserAdHostList::bundledPath)))
        screen->rules->setAdHosts(list->hosts);
    if (!screen->view) {
        state.SkipWithError("the browser destination did not load");
        return nullptr;
    }
    screen->state->start();
    if (!QTest::qWaitFor([&] { return screen->state->status() == BrowserScreenState::Ready; }, 30000)) {
        state.SkipWithError("the web view environment did not start");
        return nullptr;
    }
    return screen;
}

// A tab's page loaded to its end, in seconds; none past the bound.
std::optional<double> loadInTab(BrowserScreenState& browser, const QString& url) {
    QElapsedTimer clock;
    clock.start();
    browser.openPage(url);
    BrowserTab* tab = browser.activeTab();
    bool started = false;
    const bool loaded = QTest::qWaitFor(
        [&] {
            started = started || tab->loading();
            return started && !tab->loading() && tab->failure() == BrowserTab::NoFailure;
        },
        30000);
    return loaded ? std::optional<double>(clock.nsecsElapsed() / 1e9) : std::nullopt;
}

// The destination made and shown to its first frame with the new tab page,
// the engine already running (warm); then hidden and shown again: the
// return visit's time to its frame, and whether that one frame shows the page.
void BM_FirstAndReturnVisit(benchmark::State& state) {
    // Warms the engine and the QML types once.
    if (!openBrowser(state))
        return;
    std::vector<double> first;
    std::vector<double> again;
    bool oneFrame = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto screen = openBrowser(state);
        if (!screen)
            return;
        QQuickItem* page = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    page = findItem(screen->view->contentItem(), QStringLiteral("browser-new-tab-page"));
                    return page && page->isVisible();
                },
                10000)) {
            state.SkipWithError("the new tab page did not show");
            return;
        }
        (void)screen->view->grabWindow();
        first.push_back(clock.nsecsElapsed() / 1e9);
        screen->view->rootObject()->setProperty("active", false);
        (void)screen->view->grabWindow();
        clock.restart();
        screen->view->rootObject()->setProperty("active", true);
        (void)screen->view->grabWindow();
        again.push_back(clock.nsecsElapsed() / 1e9);
        oneFrame = oneFrame && page->isVisible();
        state.SetIterationTime(first.back());
    }
    state.counters["first_visit_s"] = median(first);
    state.counters["return_visit_s"] = median(again);
    state.counters["return_in_one_frame"] = oneFrame ? 1 : 0;
}
BENCHMARK(BM_FirstAndReturnVisit)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A bare engine view on the same profile, loading `url` to its end, in
// seconds; none past the bound.
std::optional<double> loadInBareView(const QString& url) {
    auto view = makeView("import QtQuick\nimport QtWebEngine\nWebEngineView { width: 1100; height: 720 }", {},
                         QSize(1100, 720));
    if (!view)
        return std::nullopt;
    QObject* page = view->rootObject();
    page->setProperty("profile", QVariant::fromValue(Shared::get().environment->environment()->profile()));
    QElapsedTimer clock;
    clock.start();
    page->setProperty("url", QUrl(url));
    bool started = false;
    const bool loaded = QTest::qWaitFor(
        [&] {
            started = started || page->property("loading").toBool();
            return started && !page->property("loading").toBool();
        },
        30000);
    return loaded ? std::optional<double>(clock.nsecsElapsed() / 1e9) : std::nullopt;
}

// A page of many pictures loaded in a tab (the shipped ad list, the request
// rules and the page scripts on) against a bare engine view on the same
// profile, turn about, each run on addresses of its own. The profile's
// rules reach the bare view too (they belong to the profile): the server's
// host is let through on http for both, as a tab's fallback would.
void BM_ManyPictures(benchmark::State& state) {
    auto screen = openBrowser(state);
    if (!screen)
        return;
    const QString base = Shared::get().server.baseUrl() + QStringLiteral("/pictures?run=");
    screen->rules->allowInsecure(QUrl(base).host());
    std::vector<double> tab;
    std::vector<double> bare;
    int run = 0;
    for (auto _ : state) {
        const std::optional<double> inTab = loadInTab(*screen->state, base + QString::number(++run));
        const std::optional<double> inBare = loadInBareView(base + QString::number(++run));
        if (!inBare || !inTab) {
            state.SkipWithError(inBare ? "the tab did not load the pictures" : "the bare view did not load the pictures");
            return;
        }
        bare.push_back(*inBare);
        tab.push_back(*inTab);
        state.SetIterationTime(*inTab);
    }
    state.counters["tab_s"] = median(tab);
    state.counters["bare_s"] = median(bare);
    state.counters["tab_over_bare"] = median(tab) / median(bare);
}
BENCHMARK(BM_ManyPictures)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The processes the engine started under this one.
QList<int> engineProcesses() {
    QList<int> found;
    QList<int> parents{int(QCoreApplication::applicationPid())};
    while (!parents.isEmpty()) {
        const int parent = parents.takeFirst();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& id : children.readAll().split(' ')) {
            if (id.trimmed().isEmpty())
                continue;
            found.append(id.trimmed().toInt());
            parents.append(found.last());
        }
    }
    return found;
}

// Processor seconds of the engine's processes so far.
double engineCpuSeconds() {
    double ticks = 0;
    for (const int id : engineProcesses()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime, the 14th and 15th fields of the line.
        if (fields.size() > 12)
            ticks += fields.at(11).toDouble() + fields.at(12).toDouble();
    }
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// Proportional memory (each shared page split among its users) of this
// process and the engine's, in MiB.
double totalPssMiB() {
    QList<int> ids = engineProcesses();
    ids.prepend(int(QCoreApplication::applicationPid()));
    double kib = 0;
    for (const int id : ids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(id));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                kib += line.mid(4).trimmed().split(' ').first().toDouble();
        }
    }
    return kib / 1024;
}

// The engine's share of a core over 5 s with the animated page shown, then
// with the destination hidden (its tabs frozen).
void BM_HiddenAnimatedPage(benchmark::State& state) {
    auto screen = openBrowser(state);
    if (!screen)
        return;
    if (!loadInTab(*screen->state, Shared::get().server.baseUrl() + QStringLiteral("/animated"))) {
        state.SkipWithError("the animated page did not load");
        return;
    }
    const auto share = [&] {
        const double before = engineCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        // The window keeps drawing at its pace while the engine runs.
        while (clock.elapsed() < 5000) {
            (void)screen->view->grabWindow();
            QTest::qWait(16);
        }
        return (engineCpuSeconds() - before) / (clock.nsecsElapsed() / 1e9);
    };
    for (auto _ : state) {
        state.counters["shown_core_share"] = share();
        screen->view->rootObject()->setProperty("active", false);
        QTest::qWait(500);
        state.counters["hidden_core_share"] = share();
        screen->view->rootObject()->setProperty("active", true);
    }
}
BENCHMARK(BM_HiddenAnimatedPage)->Iterations(1)->Unit(benchmark::kMillisecond);

// Memory with one tab and with five, each on its own site.
void BM_MemoryWithTabs(benchmark::State& state) {
    auto screen = openBrowser(state);
    if (!screen)
        return;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                screen->state->newTab();
            const QString url = QStringLiteral("http://site%1.test/page").arg(i);
            if (!loadInTab(*screen->state, url)) {
                state.SkipWithError("a tab did not load");
                return;
            }
            QTest::qWait(1000);
            if (i == 0)
                state.counters["pss_1_tab_mib"] = totalPssMiB();
        }
        state.counters["pss_5_tabs_mib"] = totalPssMiB();
    }
}
BENCHMARK(BM_MemoryWithTabs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
