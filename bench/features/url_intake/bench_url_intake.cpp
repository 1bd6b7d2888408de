/*
 * Times three steps between what a person enters and a download: classifying one input, reading
 * the URLs out of a long pasted text and matching a saved quality to those on offer. Each
 * benchmark prepares its data before the loop, so only the call itself is measured, and hands the
 * result to DoNotOptimize so that the call cannot be dropped. All run five times and report only
 * the aggregates.
 */
#include "features/download_model/domain/services/batch_import_service.h"
#include "features/download_submission/domain/quality_choice.h"
#include "features/download_model/domain/services/url_classifier_service.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

constexpr UrlClassifierService kClassifier;

// What the URL field sees most: watch pages, short links, channels, playlists,
// other sites, searches, several URLs and blank text.
const char* const kInputs[] = {
    "https://www.youtube.com/watch?v=dQw4w9WgXcQ",
    "https://youtu.be/dQw4w9WgXcQ?si=abcdef",
    "https://www.youtube.com/@somechannel/videos",
    "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PL0123456789&index=4",
    "https://www.youtube.com/results?search_query=lofi+beats",
    "https://www.tiktok.com/@someone/video/7234567890123456789",
    "https://www.instagram.com/some.user/",
    "https://vimeo.com/123456789",
    "https://media.example.org/files/clip.mp4",
    "lofi beats to study to",
    "https://a.example.com/1\nhttps://b.example.com/2",
    "   ",
};

void BM_Classify(benchmark::State& state) {
    const QString input = QString::fromUtf8(kInputs[state.range(0)]);
    kClassifier.classify(input); // compiles the patterns once
    for (auto _ : state) {
        benchmark::DoNotOptimize(kClassifier.classify(input));
    }
    state.SetLabel(kInputs[state.range(0)]);
}
// The range includes both ends and indexes kInputs directly, so 11 must stay the index of its last
// entry: a larger number reads past the table, a smaller one leaves inputs out.
BENCHMARK(BM_Classify)->DenseRange(0, 11)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ParseThousandLines(benchmark::State& state) {
    QString text;
    for (int i = 0; i < 1000; ++i) {
        // Taking the last 11 of 12 digits drops the leading 1 and keeps the zeros, so i = 42 gives
        // 00000000042: ids of equal length, all different.
        text += i % 2 == 0 ? QStringLiteral("https://www.youtube.com/watch?v=%1\n").arg(QString::number(100000000000LL + i).right(11))
                           : QStringLiteral("https://example.com/v/%1?utm_source=feed\n").arg(i);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(BatchImportService::parseUrls(text));
    }
}
BENCHMARK(BM_ParseThousandLines)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

// A saved 1080 choice against 60 offered heights, none of them 1080: every
// offer is read for its height twice, the exact pass and the fallback.
void BM_ResolveSavedChoiceOverSixtyQualities(benchmark::State& state) {
    QList<Quality> qualities;
    for (int i = 0; i < 60; ++i) {
        Quality quality;
        // Steps of 48 from 144 pass over 1080, from 1056 at i = 19 to 1104 at i = 20, and end at
        // 2976.
        const int height = 144 + 48 * i + (144 + 48 * i == 1080 ? 1 : 0);
        quality.qualityText = QString::number(height) + QStringLiteral("p");
        quality.encryptedUrl = QStringLiteral("ytdlp:") + QString::number(i) + QStringLiteral(":mp4");
        qualities.append(quality);
    }
    PlatformQualityPreference saved;
    saved.qualityIntent = DownloadQualityIntent::specific;
    saved.qualityTarget = PortableQualityTarget{};
    saved.qualityTarget->targetHeight = 1080;
    // Returns the key itself, so no translations need to be loaded.
    const QualityTextLookup texts = [](const QString& key, const QMap<QString, QString>&) { return key; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolveQualityForPlatformPreference(saved, qualities, texts));
    }
}
BENCHMARK(BM_ResolveSavedChoiceOverSixtyQualities)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
