/*
 * Times two steps of the option sheets that run again on user input: making the rename template's
 * preview, and sorting links into entry kinds before counting them by tab. Both benchmarks build
 * their input once, ahead of the timed loop, so the figures leave out making the strings.
 */
#include "features/option_sheets/domain/clipboard_entry_kind.h"
#include "features/option_sheets/domain/sorting_rule_form.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// One keystroke in the rename template: the preview is made again.
void rulePreviewPerKeystroke(benchmark::State& state) {
    const QString renameTemplate = QStringLiteral("{title} - {uploader} ({date}) [{quality}] {platform}.{ext}");
    for (auto _ : state)
        benchmark::DoNotOptimize(sortingRulePreview(renameTemplate));
}
BENCHMARK(rulePreviewPerKeystroke)->Unit(benchmark::kMicrosecond);

// The drawer's entries change: 100 links are classified and counted again.
void drawerCountsOfAHundred(benchmark::State& state) {
    QStringList urls;
    for (int i = 0; i < 100; ++i) {
        // Gives 25 links of each shape; i = 5 takes case 1 and yields watch?v=5&list=PL5, as arg
        // fills both %1 marks.
        switch (i % 4) {
        case 0: urls << QStringLiteral("https://www.youtube.com/watch?v=%1").arg(i); break;
        case 1: urls << QStringLiteral("https://www.youtube.com/watch?v=%1&list=PL%1").arg(i); break;
        case 2: urls << QStringLiteral("https://www.youtube.com/@channel%1").arg(i); break;
        default: urls << QStringLiteral("https://www.tiktok.com/@user/video/%1").arg(i); break;
        }
    }
    for (auto _ : state) {
        // Made anew in each pass, so its allocation counts towards the time.
        QList<ClipboardEntryKind> kinds;
        kinds.reserve(urls.size());
        for (const QString& url : std::as_const(urls))
            kinds << entryKindForUrl(url);
        benchmark::DoNotOptimize(clipboardTabCounts(kinds));
    }
}
BENCHMARK(drawerCountsOfAHundred)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
