// The Explore screen offscreen over fakes that answer at once: the first
// frame of a discovery page of 48 rows, a selection change among 50 results
// to the frame that shows its details (of 3 and of 300 formats), a key in
// the suggestions overlay, and the detail panel's quality rows read from
// 300 formats.
// The targets: 60 ms, 16 ms, 2 ms and 2 ms.
#include "explore_view_fixture.h"
#include "support/next_frame.h"
#include "support/quick_scene.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test::explore_view;
using namespace Qt::StringLiterals;

using korvel::bench::nextFrame;

namespace {

std::unique_ptr<QQuickView> showScreen(ViewFixture& f)
{
    return test::makeView(kExploreScene,
                          {{u"dark"_s, false}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
                          QSize(1280, 800));
}

// Types `text` into the screen's field and lets its suggestions come.
bool typeIntoField(QQuickView& view, ViewFixture& f, const QString& text)
{
    QQuickItem* field = test::findItem(view.rootObject(), u"explore-scope-search-input"_s);
    if (!field)
        return false;
    field->forceActiveFocus();
    for (const QChar letter : text)
        QTest::keyClick(&view, letter.toLatin1());
    f.timers->advance(std::chrono::milliseconds(300));
    return QTest::qWaitFor([&] { return test::findAnywhere(view, u"explore-suggestion-1"_s) != nullptr; }, 5000);
}

// Formats of eight heights, `count` in all.
QList<int> formatHeights(int count)
{
    QList<int> heights;
    for (int n = 0; n < count; ++n)
        heights << QList<int>{2160, 1440, 1080, 720, 480, 360, 240, 144}.at(n % 8);
    return heights;
}

// A screen searched for "cats", its 50 results listed.
struct Searched {
    ViewFixture f;
    std::unique_ptr<QQuickView> view;

    explicit Searched(QList<int> heights)
    {
        f.details->heights = std::move(heights);
        f.searches->found.clear();
        for (int n = 1; n <= 50; ++n)
            f.searches->found << clip(n);
        view = showScreen(f);
        if (!view || !typeIntoField(*view, f, u"cats"_s))
            return;
        QTest::keyClick(view.get(), Qt::Key_Return);
        (void)QTest::qWaitFor([&] { return f.destination->resultsView() == u"list"_s; }, 5000);
        (void)nextFrame(*view);
    }
    bool listed() const { return view && f.destination->resultsView() == u"list"_s && f.destination->resultCount() == 50; }
};

void discoveryFirstFrame(benchmark::State& state)
{
    ViewFixture f;
    f.discovery->trendingVideos.clear();
    for (int n = 1; n <= 48; ++n)
        f.discovery->trendingVideos << clip(n);
    for (auto _ : state) {
        QElapsedTimer shown;
        shown.start();
        auto view = showScreen(f);
        if (!view || !test::waitForItem(*view, u"explore-download-clip0000001"_s) || !nextFrame(*view)) {
            state.SkipWithError("the discovery page showed no rows");
            return;
        }
        state.SetIterationTime(shown.nsecsElapsed() / 1e9);
    }
}

// The details list state.range(0) formats.
void selectionChange(benchmark::State& state)
{
    Searched s(formatHeights(int(state.range(0))));
    if (!s.listed()) {
        state.SkipWithError("the search listed no results");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        QElapsedTimer changed;
        changed.start();
        // Rows whose details load at once (the second one's fail).
        s.f.destination->select(u"results"_s, 3 + (++row % 2));
        if (!nextFrame(*s.view)) {
            state.SkipWithError("no frame followed the selection");
            return;
        }
        state.SetIterationTime(changed.nsecsElapsed() / 1e9);
    }
}

void overlayKey(benchmark::State& state)
{
    ViewFixture f;
    auto view = showScreen(f);
    if (!view || !typeIntoField(*view, f, u"cats"_s)) {
        state.SkipWithError("the overlay did not show");
        return;
    }
    int pressed = 0;
    for (auto _ : state)
        QTest::keyClick(view.get(), ++pressed % 2 ? Qt::Key_Down : Qt::Key_Up);
}

void qualityRowsOf300Formats(benchmark::State& state)
{
    Searched s(formatHeights(300));
    if (!s.listed()) {
        state.SkipWithError("the search listed no results");
        return;
    }
    s.f.destination->select(u"results"_s, 0);
    if (!QTest::qWaitFor([&] { return s.f.destination->detailView() == u"shown"_s; }, 5000)) {
        state.SkipWithError("the details did not show");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.f.destination->videoQualities());
        benchmark::DoNotOptimize(s.f.destination->audioQualities());
    }
    state.counters["rows"] =
        double(s.f.destination->videoQualities().size() + s.f.destination->audioQualities().size());
}

} // namespace

BENCHMARK(discoveryFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(selectionChange)->Arg(3)->Arg(300)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(overlayKey)->Unit(benchmark::kMillisecond);
BENCHMARK(qualityRowsOf300Formats)->Unit(benchmark::kMillisecond);
