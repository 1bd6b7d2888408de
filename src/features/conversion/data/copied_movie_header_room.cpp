/*
 * Estimates from a source MP4's own header how large the header of a partial copy can get. The
 * header bytes fall into two groups: sample tables, which scale with the share of samples kept,
 * and everything else, which is counted in full. Any gap in what the header tells gives none
 * rather than a guess.
 */
#include "features/conversion/data/copied_movie_header_room.h"

#include "features/conversion/domain/movie_header_room.h"
#include "features/media_output/data/media_header_reader.h"
#include "features/media_output/data/mp4_boxes.h"
#include "features/media_output/data/mp4_stream_reader.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

using namespace mp4;

// A copy may start at the keyframe before the kept range.
constexpr double kStartSlackSeconds = 10.0;

// The bytes of the movie header that are no sample table: everything but
// each track's sample table, whose sample descriptions count.
std::optional<qint64> bytesBesidesTables(const QByteArray& movie) {
    Boxes top(movie, 0, movie.size());
    Box moov;
    while (top.next(moov) && moov.type != "moov") {
    }
    // The loop above also stops when the boxes run out, so the type has to be tested again.
    if (moov.type != "moov")
        return std::nullopt;
    qint64 bytes = moov.end - moov.data;
    Boxes children(movie, moov.data, moov.end);
    Box trak;
    while (children.next(trak)) {
        if (trak.type != "trak")
            continue;
        const std::optional<Box> mdia = childOf(movie, trak, "mdia");
        const std::optional<Box> minf = mdia ? childOf(movie, *mdia, "minf") : std::nullopt;
        const std::optional<Box> stbl = minf ? childOf(movie, *minf, "stbl") : std::nullopt;
        const std::optional<Box> stsd = stbl ? childOf(movie, *stbl, "stsd") : std::nullopt;
        if (!stsd)
            return std::nullopt;
        // Takes off the sample table but leaves the descriptions in. With 10000 bytes in moov, a
        // table of 6000 and descriptions of 200, 4200 remain.
        bytes -= (stbl->end - stbl->data) - (stsd->end - stsd->data);
    }
    // Reading stops at a damaged box as it does at the end, so only this test tells whether every
    // track was seen.
    return children.broken() ? std::nullopt : std::optional<qint64>(bytes);
}

} // namespace

std::optional<qint64> copiedMovieHeaderRoom(const QString& inputPath, qint64 keptMs, qint64 tagBytes) {
    const QByteArray movie = mp4MovieBoxes(inputPath);
    const std::optional<MediaOutputSource> source =
        movie.isEmpty() ? std::nullopt : Mp4StreamReader::parse(inputPath, movie);
    const std::optional<qint64> other = source ? bytesBesidesTables(movie) : std::nullopt;
    // Written as a negated comparison so that a NaN duration is refused along with zero and
    // negative ones.
    if (!other || !source->duration || !(*source->duration > 0))
        return std::nullopt;
    // Keeping 50 s of a 240 s source gives (50 + 10) / 240 = 0.25. A stream of 6000 frames then
    // counts 1500 + 1 samples. The cap keeps the slack from pushing the share above the whole
    // source.
    const double share = std::min(1.0, (double(keptMs) / 1000.0 + kStartSlackSeconds) / *source->duration);
    qint64 samples = 0;
    for (const MediaOutputStream& stream : source->streams) {
        if (!stream.frameCount)
            return std::nullopt;
        samples += qint64(std::ceil(double(*stream.frameCount) * share)) + 1;
    }
    return movieHeaderRoom(samples, *other + tagBytes);
}

} // namespace korvel
