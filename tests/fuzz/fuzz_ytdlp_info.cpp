// yt-dlp's info JSON as the app reads it from a run's standard output, and
// the VideoInfo the app builds from it. Capped with -max_len: a document of
// deeply nested arrays overflows the JSON library's recursive parser before
// any of our code runs.
#include "features/ytdlp/data/ytdlp/ytdlp_info_json.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/extraction/domain/extraction/ytdlp_video_info_builder.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json parsed = parseJsonLenient(fuzz::bytesOf(data, size));
    if (parsed.is_discarded())
        return 0;
    YtDlpVideoInfo info;
    try {
        info = parseYtDlpInfoJson(parsed);
    } catch (const FormatError&) {
        return 0;
    }
    static const YtDlpVideoInfoBuilder builder({}, [](const QString& url) { return url.contains(u".m3u8"); });
    // The site decides which rules apply; the page the answer names is the one the app asked for.
    (void)builder.build(info.webpageUrl.value_or(QStringLiteral("https://example.com/video")), info);
    (void)builder.build(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), info);
    return 0;
}
