// gallery-dl's "--dump-json" output as the app reads it, and the VideoInfo
// built from what it listed. Capped with -max_len: see fuzz_ytdlp_info.cpp.
#include "features/extraction/data/gallerydl/gallery_dl_output_parser.h"
#include "features/extraction/domain/extraction/gallery_video_info_builder.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString url = QStringLiteral("https://www.instagram.com/p/Cabc123/");
    GalleryDlInfo info;
    try {
        info = GalleryDlOutputParser::parse(url, fuzz::bytesOf(data, size));
    } catch (const GalleryDlException&) {
        return 0;
    } catch (const GalleryDlQueueRedirect&) {
        return 0;
    }
    (void)GalleryVideoInfoBuilder::build(url, info);
    return 0;
}
