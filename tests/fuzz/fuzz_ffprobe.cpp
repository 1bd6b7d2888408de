// ffprobe's "-show_format -show_streams -show_chapters" JSON, read into the
// media probe and the answers the media output steps take from it. Capped
// with -max_len: see fuzz_ytdlp_info.cpp.
#include "core/utils/json_fields.h"
#include "features/media_output/domain/media_probe.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json parsed = parseJsonLenient(fuzz::bytesOf(data, size));
    if (parsed.is_discarded() || !parsed.is_object())
        return 0;
    MediaOutputSource source;
    try {
        source = MediaOutputSource::fromFfprobeJson(QStringLiteral("/probe/input.mp4"), parsed,
                                                    {QStringLiteral("decoder warning")});
    } catch (const JsonFieldTypeError&) {
        return 0;
    }
    (void)source.formats();
    (void)source.presentationDuration();
    (void)source.playedDuration();
    (void)source.isMp4();
    (void)source.audioBitrateKbps();
    (void)source.audioMeasurableByPackets();
    (void)MediaOutputChapter::validOnly(source.chapters);
    for (const MediaOutputStream& stream : source.streams) {
        (void)stream.isPrimaryMedia();
        (void)stream.isOptionalContent();
        (void)stream.hasUnknownCodec();
    }
    return 0;
}
