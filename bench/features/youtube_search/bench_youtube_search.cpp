// The search listing's work on this side: reading yt-dlp's flat listing
// lines, filtering and sorting a page of results, and one upload age label.
#include "core/platform/clock.h"
#include "core/utils/format/formatters.h"
#include "features/youtube_search/data/youtube_search_repository.h"
#include "features/youtube_search/domain/youtube_search_rules.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

QString listingLines(int count) {
    QString lines;
    for (int i = 0; i < count; ++i) {
        lines +=
            QStringLiteral(
                R"({"id":"vid%1","title":"Clip %1","url":"https://www.youtube.com/watch?v=vid%1","duration":%2,)"
                R"("view_count":%3,"channel":"Maker","channel_id":"UCmaker","upload_date":"2026120%4",)"
                R"("thumbnails":[{"url":"https://i.ytimg.com/vi/vid%1/hq.jpg"}]})")
                .arg(i)
                .arg(30 + i * 7)
                .arg(1000 + i * 13)
                .arg(i % 9 + 1) +
            QLatin1Char('\n');
    }
    return lines;
}

void parseSearchOutput(benchmark::State& state) {
    const QString output = listingLines(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(YouTubeSearchRepository::parseSearchOutput(output));
}
BENCHMARK(parseSearchOutput)->Unit(benchmark::kMillisecond);

void applyFilters(benchmark::State& state) {
    const QList<YouTubeSearchResult> results = YouTubeSearchRepository::parseSearchOutput(listingLines(50));
    const YouTubeSearchFilters filters{SearchSortBy::viewCount, SearchDuration::medium,
                                       SearchUploadDate::thisMonth};
    const QDateTime now(QDate(2026, 12, 30), QTime(12, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(YouTubeSearchRules::applyFilters(results, filters, now));
}
BENCHMARK(applyFilters)->Unit(benchmark::kMicrosecond);

void formattedUploadDate(benchmark::State& state) {
    YouTubeSearchResult result;
    result.uploadDate = QStringLiteral("20261203");
    const Formatters formatters(
        QLocale::c(), [](const QString& key, const QMap<QString, QString>&) { return key; },
        std::make_shared<SystemClock>());
    const QDateTime now(QDate(2026, 12, 30), QTime(12, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(result.formattedUploadDate(formatters, now));
}
BENCHMARK(formattedUploadDate)->Unit(benchmark::kMicrosecond);

} // namespace
