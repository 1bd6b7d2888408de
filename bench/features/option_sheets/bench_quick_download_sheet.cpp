// The quick download sheet over a large extraction: 60 qualities and 200
// subtitle tracks. Opening builds the whole state; a selection change is
// one new height and the rows it shows; reading the panel's record is what
// every submission and subtitle notice does.
#include "features/option_sheets/domain/config_preferences_panel_state.h"
#include "features/option_sheets/domain/quick_download_sheet_rules.h"
#include "features/option_sheets/large_extraction.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

QuickDownloadSheetContext context() {
    QuickDownloadSheetContext c;
    c.settings.subtitlesEnabled = true;
    c.settings.subtitlesLanguages = {QStringLiteral("l150")};
    c.downloadPath = QStringLiteral("/home/user/Downloads");
    return c;
}

void openingTheSheet(benchmark::State& state) {
    const VideoInfo info = bench::largeExtraction();
    const QuickDownloadSheetContext c = context();
    for (auto _ : state) {
        QuickDownloadOpening opening;
        opening.info = info;
        benchmark::DoNotOptimize(openQuickDownloadSheet(std::move(opening), c));
    }
}
BENCHMARK(openingTheSheet)->Unit(benchmark::kMicrosecond);

void selectionChange(benchmark::State& state) {
    QuickDownloadOpening opening;
    opening.info = bench::largeExtraction();
    QuickDownloadSheetState sheet = openQuickDownloadSheet(std::move(opening), context());
    int i = 0;
    for (auto _ : state) {
        sheet.selectedHeight = sheet.videoOptions[i++ % sheet.videoOptions.size()].height;
        benchmark::DoNotOptimize(QuickDownloadSheetRules::estimatedBytes(sheet));
        benchmark::DoNotOptimize(QuickDownloadSheetRules::deviceNotice(sheet));
    }
}
BENCHMARK(selectionChange)->Unit(benchmark::kMicrosecond);

void currentState(benchmark::State& state) {
    ConfigPreferencesPanelInputs inputs;
    inputs.videoInfo = bench::largeExtraction();
    inputs.settings = context().settings;
    ConfigPreferencesPanelState panel(inputs);
    panel.setTimeRangeEnabled(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.currentState());
}
BENCHMARK(currentState)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
