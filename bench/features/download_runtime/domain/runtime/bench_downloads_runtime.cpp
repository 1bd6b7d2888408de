/*
 * Times two parts of a download's work: classifying a failed run's stderr and taking progress
 * samples into the registry. The classification cases share `classifyTail`, which builds one text
 * with `stderrTail` and classifies it again and again, so they differ just in the failure at the
 * end. The registry case feeds a single registry with samples derived from the iteration number
 * and counts how often its listener fires.
 */
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// A yt-dlp stderr tail of about 2 KB: progress noise, warnings, then the failure.
QString stderrTail(const QString& failure)
{
    QString tail;
    int percent = 0;
    while (tail.size() < 1900) {
        tail += QStringLiteral("[download]  %1.%2% of  362.04MiB at  2.95MiB/s ETA 01:59\r").arg(percent).arg(percent % 10);
        // Steps 0, 7, 14 and so on add a warning too, so the rules meet text that reads like
        // trouble before the real failure.
        if (percent % 7 == 0)
            tail += QStringLiteral("WARNING: [youtube] abcdefghijk: Some formats may be missing; unable to fetch page 2\n");
        ++percent;
    }
    return tail + QLatin1Char('\n') + failure;
}

void classifyTail(benchmark::State& state, const QString& failure)
{
    const QString text = stderrTail(failure);
    DownloadErrorClassifier::classifyMessage(text); // compiles the rules once
    for (auto _ : state)
        benchmark::DoNotOptimize(DownloadErrorClassifier::classifyMessage(text));
    state.counters["chars"] = double(text.size());
}

void BM_ClassifyRateLimited(benchmark::State& state)
{
    classifyTail(state, QStringLiteral("ERROR: [youtube] abcdefghijk: Unable to download webpage: HTTP Error 429: Too Many Requests"));
}
BENCHMARK(BM_ClassifyRateLimited);

void BM_ClassifyUnmatched(benchmark::State& state)
{
    // Nothing matches: every rule runs.
    classifyTail(state, QStringLiteral("ERROR: something nobody has seen before"));
}
BENCHMARK(BM_ClassifyUnmatched);

void BM_ClassifyEchoedPaths(benchmark::State& state)
{
    classifyTail(state, QStringLiteral("FileSystemException: write failed, path = '/home/u/Videos/premium clip.mp4' "
                                       "(OS Error: No space left on device, errno = 112) https://example.com/watch?v=1"));
}
BENCHMARK(BM_ClassifyEchoedPaths);

// Samples from 10 downloads; half of them repeat the previous value.
void BM_ProgressRegistrySamples(benchmark::State& state)
{
    DownloadProgressRegistry registry;
    qint64 notified = 0;
    registry.addListener([&] { ++notified; });
    qint64 i = 0;
    for (auto _ : state) {
        const qint64 id = i % 10;
        // Twenty samples share one byte count: i = 0 to 9 reports 0 bytes for ids 0 to 9, i = 10
        // to 19 repeats that, and i = 20 starts over at id 0 with 1024.
        const qint64 bytes = (i / 20) * 1024;
        registry.reportLive(id, bytes, 1 << 30, 1'000'000);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["notified"] = double(notified);
}
BENCHMARK(BM_ProgressRegistrySamples);

} // namespace

BENCHMARK_MAIN();
