// Building the VideoInfo of a large yt-dlp answer (200 formats, about 2 MB of
// JSON), from the text and from the parsed records.
#include "features/ytdlp/data/ytdlp/ytdlp_info_json.h"
#include "features/extraction/domain/extraction/ytdlp_video_info_builder.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// Builds the same 200 formats on every call: the 40 whose index divides by 5 are audio only, the
// other 160 video only.
std::string largeAnswer()
{
    static const int heights[] = {144, 240, 360, 480, 720, 1080, 1440, 2160};
    static const char* const codecs[] = {"avc1.640028", "vp09.00.40.08", "av01.0.08M.08"};
    Json info = {{"title", "Large answer"}, {"extractor", "youtube"}, {"formats", Json::array()}};
    // Padding makes up most of the size: 200 URLs of 9,000 characters come to about 1.8 MB.
    const std::string padding(9000, 'x');
    for (int i = 0; i < 200; ++i) {
        Json format = {{"format_id", std::to_string(100 + i)},
                       {"ext", i % 2 ? "webm" : "mp4"},
                       {"tbr", 100.0 + i},
                       {"filesize", 1000000 + i},
                       {"url", "https://rr1.example.invalid/videoplayback?" + padding}};
        if (i % 5 == 0) {
            format["vcodec"] = "none";
            // Index 5 gives opus in "en", 10 gives mp4a in "en", 20 gives mp4a in "de"; only every
            // fourth audio format is "de".
            format["acodec"] = i % 10 ? "opus" : "mp4a.40.2";
            format["language"] = i % 20 ? "en" : "de";
        } else {
            const int height = heights[i % 8];
            format["height"] = height;
            // Integer division cuts the fraction off: 1080 gives 1920, 480 gives 853.
            format["width"] = height * 16 / 9;
            format["vcodec"] = codecs[i % 3];
            format["acodec"] = "none";
            format["fps"] = i % 4 ? 30 : 60;
            format["format_note"] = std::to_string(height) + "p";
        }
        info["formats"].push_back(format);
    }
    return info.dump();
}

void fromJsonText(benchmark::State& state)
{
    const std::string text = largeAnswer();
    const YtDlpVideoInfoBuilder builder({}, {});
    for (auto _ : state) {
        // The text is parsed again in each round, so the time covers reading the JSON, turning it
        // into records and building.
        const auto info = parseYtDlpInfoJson(Json::parse(text));
        benchmark::DoNotOptimize(builder.build(QStringLiteral("https://www.youtube.com/watch?v=abc123def45"), info));
    }
    state.counters["json_bytes"] = double(text.size());
}
BENCHMARK(fromJsonText)->Unit(benchmark::kMillisecond);

void fromParsedRecords(benchmark::State& state)
{
    // Parsing is done once before the loop, so the gap between this time and that of fromJsonText
    // is the cost of parsing.
    const auto info = parseYtDlpInfoJson(Json::parse(largeAnswer()));
    const YtDlpVideoInfoBuilder builder({}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.build(QStringLiteral("https://www.youtube.com/watch?v=abc123def45"), info));
}
BENCHMARK(fromParsedRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
