// The start of an MP4 or M4A file, read for the stream list a remux
// is started on before ffprobe answers.
#include "features/media_output/data/mp4_stream_reader.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<MediaOutputSource> source =
        Mp4StreamReader::parse(QStringLiteral("/media/input.mp4"), fuzz::bytesOf(data, size));
    if (source) {
        for (const MediaOutputStream& stream : source->streams) {
            (void)stream.isPrimaryMedia();
            (void)stream.hasUnknownCodec();
        }
    }
    return 0;
}
