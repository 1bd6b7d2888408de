// The search listing's work on this side: reading yt-dlp's flat listing
// lines, filtering and sorting a page of results, one upload age label,
// matching result rows to downloads and reading a page of TikTok creators.
#include "core/platform/clock.h"
#include "core/utils/format/formatters.h"
#include "features/youtube_search/data/youtube_search_repository.h"
#include "features/youtube_search/domain/tiktok_author_search.h"
#include "features/youtube_search/domain/youtube_search_rules.h"
#include "features/youtube_search/presentation/youtube_result_list_model.h"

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

// One downloads change under a 50-row result list over 10,000 downloads.
void rowMatching(benchmark::State& state) {
    QList<DownloadEntity> downloads;
    for (int i = 0; i < 10000; ++i) {
        DownloadEntity download;
        download.id = i + 1;
        // Zero-padded to ten digits, so these ids read d0000000000 and up. The rows' ids read vid0
        // to vid49, so no download has the address of a row.
        download.url = QStringLiteral("https://www.youtube.com/watch?v=d%1").arg(i, 10, 10, QLatin1Char('0'));
        download.sourceUrl = QStringLiteral("https://example.org/page/%1").arg(i);
        downloads.append(download);
    }
    YouTubeResultListModel rows({});
    rows.setResults(YouTubeSearchRepository::parseSearchOutput(listingLines(50)));
    // The addresses' keys carry over from one revision to the next.
    rows.setDownloads(downloads);
    for (auto _ : state)
        rows.setDownloads(downloads);
}
BENCHMARK(rowMatching)->Unit(benchmark::kMillisecond);

// A resolver page of 20 creators.
void parseCreatorPage(benchmark::State& state) {
    QByteArray users;
    for (int i = 0; i < 20; ++i) {
        // The comma goes before each creator but the first, which keeps the joined array valid
        // JSON. Creator 3 is maker3 with 3007 followers and 3 videos.
        users += (i ? "," : "") + QStringLiteral(R"({"user":{"uniqueId":"maker%1","id":"%1","nickname":"Maker %1",)"
                                                 R"("avatarMedium":"https://img.example/%1.jpg","signature":"hi",)"
                                                 R"("verified":true},"stats":{"followerCount":%2,"videoCount":%1}})")
                                      .arg(i)
                                      .arg(i * 1000 + 7)
                                      .toUtf8();
    }
    const QByteArray body = R"({"code":0,"data":{"user_list":[)" + users + R"(],"cursor":20,"hasMore":true}})";
    for (auto _ : state)
        benchmark::DoNotOptimize(TikTokAuthorSearch::parsePage(body, 0));
}
BENCHMARK(parseCreatorPage)->Unit(benchmark::kMicrosecond);

void parseSearchOutput(benchmark::State& state) {
    // Built before the loop, so the time covers the parsing of the 1000 lines and not their
    // making.
    const QString output = listingLines(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(YouTubeSearchRepository::parseSearchOutput(output));
}
BENCHMARK(parseSearchOutput)->Unit(benchmark::kMillisecond);

void applyFilters(benchmark::State& state) {
    const QList<YouTubeSearchResult> results = YouTubeSearchRepository::parseSearchOutput(listingLines(50));
    // The rows give each criterion something to work on: views rise from 1000 to 1637 with no
    // ties, and durations run from 30 to 373 seconds.
    const YouTubeSearchFilters filters{SearchSortBy::viewCount, SearchDuration::medium,
                                       SearchUploadDate::thisMonth};
    // A fixed moment in the month of the listing's dates, 1 to 9 December, so the date filter
    // gives the same answer whatever day the benchmark runs.
    const QDateTime now(QDate(2026, 12, 30), QTime(12, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(YouTubeSearchRules::applyFilters(results, filters, now));
}
BENCHMARK(applyFilters)->Unit(benchmark::kMicrosecond);

void formattedUploadDate(benchmark::State& state) {
    YouTubeSearchResult result;
    result.uploadDate = QStringLiteral("20261203");
    // The lookup hands back the key itself and the locale is C, so neither translations nor the
    // machine's language affect the time.
    const Formatters formatters(
        QLocale::c(), [](const QString& key, const QMap<QString, QString>&) { return key; },
        std::make_shared<SystemClock>());
    // Fixed 27 days after the upload date, so every run formats the same age.
    const QDateTime now(QDate(2026, 12, 30), QTime(12, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(result.formattedUploadDate(formatters, now));
}
BENCHMARK(formattedUploadDate)->Unit(benchmark::kMicrosecond);

} // namespace
