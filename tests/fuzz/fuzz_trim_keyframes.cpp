// An MP4 source's movie header, read for the keyframes around a trim's
// start before ffprobe would be asked.
#include "features/conversion/data/mp4_trim_keyframes.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray movie = fuzz::bytesOf(data, size);
    for (const qint64 startMs : {1, 2000}) {
        if (const std::optional<TrimKeyframes> keyframes = Mp4TrimKeyframes::parse(movie, startMs))
            (void)TrimSourceFacts::fromKeyframes(*keyframes, startMs);
    }
    return 0;
}
