// The settings screen's costs a person feels: a section's page from the
// click to its first frame, the frames of the cross-fade between two
// sections (run it under Xvfb), and one keystroke of the search (the index
// is rebuilt for every query).

#include "features/settings/presentation/settings_screen_controller.h"
#include "features/settings/presentation/settings_search_delegate.h"
#include "settings_screen_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"

#include <QElapsedTimer>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <mutex>
#include <vector>

Q_IMPORT_QML_PLUGIN(Korvel_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;

namespace {

const QByteArray scene = R"(
import QtQuick
import Korvel.Settings
Item {
    required property SettingsScreenServices services
    SettingsScreen {
        anchors.fill: parent
        services: parent.services
    }
}
)";

// The settings screen over the fixture in a shown 1280 × 800 window.
struct OpenScreen {
    test::EnglishTranslations english;
    test::SettingsScreenFixture f;
    std::unique_ptr<QQuickView> view = test::makeView(
        scene, {{QStringLiteral("services"), QVariant::fromValue(f.services.get())}}, QSize(1280, 800));
    SettingsScreenController* controller = [this]() -> SettingsScreenController* {
        QQuickItem* screen = view ? test::findItem(view->contentItem(), QStringLiteral("settings_screen")) : nullptr;
        return screen ? screen->property("controller").value<SettingsScreenController*>() : nullptr;
    }();

    bool loaded(benchmark::State& state) const
    {
        if (!controller)
            state.SkipWithError("the settings screen did not load");
        return controller != nullptr;
    }
};

// From another section to this one, up to the frame that shows it.
void BM_SectionFirstFrame(benchmark::State& state)
{
    OpenScreen open;
    if (!open.loaded(state))
        return;
    SettingsScreenController* controller = open.controller;
    QQuickView* view = open.view.get();
    const int section = int(state.range(0));
    const int other = section == 0 ? 1 : 0;
    state.SetLabel(toString(SettingsSection(section)).toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        controller->selectSection(other);
        view->grabWindow();
        state.ResumeTiming();
        controller->selectSection(section);
        QImage frame = view->grabWindow();
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_SectionFirstFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Each switch to the next section, frame by frame through its 200 ms
// cross-fade on a shown window: the longest frame from its start to the end
// of its rendering, and the longest wait between two shown frames.
void BM_SectionSwitchFrames(benchmark::State& state)
{
    OpenScreen open;
    if (!open.loaded(state))
        return;
    QQuickView* view = open.view.get();
    SettingsScreenController* controller = open.controller;
    // The render thread, when there is one, reports through these.
    std::mutex lock;
    QElapsedTimer clock;
    clock.start();
    bool recording = false;
    qint64 frameStart = -1;
    qint64 lastShown = -1;
    std::vector<double> frames;
    std::vector<double> gaps;
    const auto millis = [](qint64 nanos) { return double(nanos) / 1e6; };
    QObject::connect(view, &QQuickWindow::beforeFrameBegin, view, [&] {
        const std::lock_guard guard(lock);
        frameStart = clock.nsecsElapsed();
    }, Qt::DirectConnection);
    QObject::connect(view, &QQuickWindow::afterRendering, view, [&] {
        const std::lock_guard guard(lock);
        if (recording && frameStart >= 0)
            frames.push_back(millis(clock.nsecsElapsed() - frameStart));
    }, Qt::DirectConnection);
    QObject::connect(view, &QQuickWindow::frameSwapped, view, [&] {
        const std::lock_guard guard(lock);
        const qint64 now = clock.nsecsElapsed();
        if (recording && lastShown >= 0)
            gaps.push_back(millis(now - lastShown));
        lastShown = now;
    }, Qt::DirectConnection);
    QTest::qWait(300);
    int section = 0;
    for (auto _ : state) {
        section = (section + 1) % 6;
        {
            const std::lock_guard guard(lock);
            recording = true;
            lastShown = -1;
        }
        controller->selectSection(section);
        QTest::qWait(260);
        const std::lock_guard guard(lock);
        recording = false;
    }
    const std::lock_guard guard(lock);
    std::sort(frames.begin(), frames.end());
    std::sort(gaps.begin(), gaps.end());
    const auto percentile = [](const std::vector<double>& values, double p) {
        return values.empty() ? 0.0 : values[std::min(values.size() - 1, size_t(p * double(values.size())))];
    };
    state.counters["frames"] = double(frames.size());
    state.counters["frame_p50_ms"] = percentile(frames, 0.5);
    state.counters["frame_p99_ms"] = percentile(frames, 0.99);
    state.counters["frame_max_ms"] = frames.empty() ? 0.0 : frames.back();
    state.counters["frames_over_16ms"] =
        double(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.0; }));
    state.counters["gap_max_ms"] = gaps.empty() ? 0.0 : gaps.back();
}
BENCHMARK(BM_SectionSwitchFrames)->Iterations(30)->Unit(benchmark::kMillisecond);

// A typed letter: the index is dropped and built again from the
// translations, then searched.
void BM_SearchKeystroke(benchmark::State& state)
{
    test::EnglishTranslations english;
    SettingsSearchDelegate search([](const QString& key) { return AppLocalizations::tr(key); });
    const QString queries[] = {QStringLiteral("c"), QStringLiteral("cl")};
    int at = 0;
    for (auto _ : state) {
        search.invalidateCache();
        auto found = search.search(queries[at]);
        at = 1 - at;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
