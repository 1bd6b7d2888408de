#include "features/conversion/data/mp4_trim_keyframes.h"

#include "features/conversion/domain/h264_sequence_colour.h"
#include "features/media_output/data/media_header_reader.h"
#include "features/media_output/data/mp4_boxes.h"
#include "features/media_output/data/mp4_stream_reader.h"

#include <QList>
#include <limits>
#include <numeric>

namespace korvel {
namespace {

using namespace mp4;

constexpr double kWindowSeconds = 2.0;
// A day of pictures at 240 a second is 20.7 million samples; a table that
// claims more is left to ffprobe rather than walked sample by sample.
constexpr quint64 kMostSamples = quint64(1) << 25;

// The children of `parent` of one type, in order; none when a box breaks.
std::optional<QList<Box>> childrenOf(const QByteArray& bytes, const Box& parent, const QByteArray& type,
                                     qsizetype offset = 0) {
    Boxes children(bytes, parent.data + offset, parent.end);
    Box child;
    QList<Box> found;
    while (children.next(child)) {
        if (child.type == type)
            found << child;
    }
    if (children.broken())
        return std::nullopt;
    return found;
}

// A table of (count, value) runs, one sample at a time.
class Runs {
public:
    Runs(const QByteArray& bytes, const Box& box)
        : m_fields(bytes, box) {
        const std::optional<quint64> head = m_fields.take(4);
        const std::optional<quint64> entries = m_fields.take(4);
        m_valid = head && (*head >> 24) <= 1 && entries && quint64(m_fields.left()) / 8 >= *entries;
        m_entries = m_valid ? *entries : 0;
    }

    bool valid() const { return m_valid; }

    // The next sample's value, read as signed 32 bits; none past the table.
    std::optional<qint64> next() {
        while (m_left == 0) {
            if (m_entries == 0)
                return std::nullopt;
            --m_entries;
            m_left = m_fields.take(4).value_or(0);
            m_value = qint64(qint32(quint32(m_fields.take(4).value_or(0))));
        }
        --m_left;
        return m_value;
    }

private:
    Fields m_fields;
    quint64 m_entries = 0;
    quint64 m_left = 0;
    qint64 m_value = 0;
    bool m_valid = false;
};

// The sync samples' numbers, counted from 1, in order; none when the track
// has no table (every sample is one) or the table breaks.
std::optional<QList<quint64>> syncSamples(const QByteArray& bytes, const Box& stss, bool& broken) {
    Fields fields(bytes, stss);
    const std::optional<quint64> entries = fields.take(4) == 0 ? fields.take(4) : std::nullopt;
    // An empty table leaves ffmpeg to find the keyframes in the pictures.
    if (!entries || *entries == 0 || quint64(fields.left()) / 4 < *entries) {
        broken = true;
        return std::nullopt;
    }
    QList<quint64> samples;
    samples.reserve(qsizetype(*entries));
    for (quint64 i = 0; i < *entries; ++i) {
        const quint64 sample = fields.take(4).value_or(0);
        if (sample <= (samples.isEmpty() ? 0 : samples.last())) {
            broken = true;
            return std::nullopt;
        }
        samples << sample;
    }
    return samples;
}

// The colour of the sample entry's colr box; none without one.
struct BoxColour {
    std::optional<quint32> primaries;
    std::optional<quint32> transfer;
};

std::optional<BoxColour> entryColour(const QByteArray& bytes, const Box& entry) {
    const std::optional<QList<Box>> colrs = childrenOf(bytes, entry, "colr", 78);
    if (!colrs || colrs->size() > 1)
        return std::nullopt;
    BoxColour colour;
    if (colrs->isEmpty())
        return colour;
    Fields fields(bytes, colrs->first());
    const std::optional<quint64> kind = fields.take(4);
    if (kind == 0x6E636C78 || kind == 0x6E636C63) { // nclx, nclc
        const std::optional<quint64> primaries = fields.take(2);
        const std::optional<quint64> transfer = fields.take(2);
        if (!primaries || !transfer)
            return std::nullopt;
        colour.primaries = quint32(*primaries);
        colour.transfer = quint32(*transfer);
    }
    return colour;
}

// Whether the picture is deep or HDR, from the sample entry: H.264 with one
// parameter set in its configuration. None for colour ffprobe may report
// otherwise than the header tells: BT.2020 sources can carry another
// transfer in the pictures themselves.
std::optional<bool> deepPicture(const QByteArray& bytes, const Box& stbl) {
    const std::optional<Box> stsd = childOf(bytes, stbl, "stsd");
    if (!stsd)
        return std::nullopt;
    Boxes entries(bytes, stsd->data + 8, stsd->end);
    Box entry;
    if (!entries.next(entry) || entry.type != "avc1")
        return std::nullopt;
    const std::optional<Box> avcC = childOf(bytes, entry, "avcC", 78);
    const std::optional<BoxColour> boxColour = entryColour(bytes, entry);
    if (!avcC || !boxColour)
        return std::nullopt;
    Fields config(bytes, *avcC);
    if (config.take(1) != 1 || !config.skip(4) || (config.take(1).value_or(0) & 0x1F) != 1)
        return std::nullopt;
    const std::optional<quint64> length = config.take(2);
    if (!length || quint64(config.left()) < *length)
        return std::nullopt;
    const std::optional<H264SequenceColour> sequence =
        readH264SequenceColour(bytes.mid(config.at(), qsizetype(*length)));
    if (!sequence)
        return std::nullopt;
    // The pictures' own description wins over the box's, as the decoder takes it.
    const std::optional<quint32> primaries = sequence->transfer ? sequence->primaries : boxColour->primaries;
    const std::optional<quint32> transfer = sequence->transfer ? sequence->transfer : boxColour->transfer;
    if (primaries == 9u || transfer == 14u || transfer == 15u)
        return std::nullopt;
    return sequence->lumaDepth > 8 || transfer == 16u || transfer == 18u;
}

// The first picture track of the movie, with its media and sample table.
struct PictureTrack {
    Box trak;
    Box mdia;
    Box stbl;
};

std::optional<PictureTrack> firstPictureTrack(const QByteArray& bytes, const Box& moov) {
    const std::optional<QList<Box>> traks = childrenOf(bytes, moov, "trak");
    if (!traks)
        return std::nullopt;
    for (const Box& trak : *traks) {
        const std::optional<Box> mdia = childOf(bytes, trak, "mdia");
        const std::optional<Box> hdlr = mdia ? childOf(bytes, *mdia, "hdlr") : std::nullopt;
        const std::optional<Box> minf = mdia ? childOf(bytes, *mdia, "minf") : std::nullopt;
        const std::optional<Box> stbl = minf ? childOf(bytes, *minf, "stbl") : std::nullopt;
        if (!hdlr || !stbl)
            return std::nullopt;
        Fields handler(bytes, *hdlr);
        if (handler.skip(8) && handler.take(4) == 0x76696465) // vide
            return PictureTrack{trak, *mdia, *stbl};
    }
    return std::nullopt;
}

std::optional<quint64> timescaleOf(const QByteArray& bytes, const Box& mdia) {
    const std::optional<Box> mdhd = childOf(bytes, mdia, "mdhd");
    if (!mdhd)
        return std::nullopt;
    Fields header(bytes, *mdhd);
    const std::optional<quint64> version = header.take(1);
    if (!version || *version > 1 || !header.skip(3 + (*version ? 16 : 8)))
        return std::nullopt;
    const std::optional<quint64> timescale = header.take(4);
    return timescale && *timescale > 0 ? timescale : std::nullopt;
}

// A frame's length as ffprobe's average rate tells it: the samples over the
// decoding times, as a fraction it can write.
std::optional<double> frameSeconds(quint64 timescale, quint64 samples, quint64 ticks) {
    if (samples == 0 || ticks == 0 || timescale > quint64(std::numeric_limits<qint64>::max()) / samples)
        return std::nullopt;
    const quint64 rate = timescale * samples;
    const quint64 common = std::gcd(rate, ticks);
    if (rate / common > quint64(std::numeric_limits<qint32>::max()) ||
        ticks / common > quint64(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return double(ticks / common) / double(rate / common);
}

// A time as ffprobe writes it: the ticks times the time base, to six places.
double writtenSeconds(qint64 ticks, quint64 timescale) {
    return QString::number(double(ticks) * (1.0 / double(timescale)), 'f', 6).toDouble();
}

} // namespace

std::optional<TrimKeyframes> Mp4TrimKeyframes::read(const QString& path, qint64 trimStartMs) {
    const QByteArray movie = mp4MovieBoxes(path);
    if (movie.isEmpty())
        return std::nullopt;
    return parse(movie, trimStartMs);
}

std::optional<TrimKeyframes> Mp4TrimKeyframes::parse(const QByteArray& movie, qint64 trimStartMs) {
    // The stream reader vouches for the rest of the file: no fragments, known
    // codecs, every track starting at 0.
    const std::optional<MediaOutputSource> source = Mp4StreamReader::parse(QString(), movie);
    if (!source || source->startTime != 0.0)
        return std::nullopt;
    Boxes top(movie, 0, movie.size());
    Box moov;
    while (top.next(moov) && moov.type != "moov") {
    }
    if (moov.type != "moov")
        return std::nullopt;
    const std::optional<PictureTrack> track = firstPictureTrack(movie, moov);
    if (!track)
        return std::nullopt;
    const std::optional<bool> deep = deepPicture(movie, track->stbl);
    const std::optional<quint64> timescale = timescaleOf(movie, track->mdia);
    const std::optional<Box> sttsBox = childOf(movie, track->stbl, "stts");
    const std::optional<QList<Box>> cttsBoxes = childrenOf(movie, track->stbl, "ctts");
    const std::optional<QList<Box>> stssBoxes = childrenOf(movie, track->stbl, "stss");
    if (!deep || !timescale || !sttsBox || !cttsBoxes || !stssBoxes || cttsBoxes->size() > 1 ||
        stssBoxes->size() > 1)
        return std::nullopt;
    // Recovery points and partial syncs make ffmpeg mark more keyframes.
    for (const QByteArray type : {QByteArray("sbgp"), QByteArray("sgpd"), QByteArray("stps"), QByteArray("sdtp")}) {
        const std::optional<QList<Box>> found = childrenOf(movie, track->stbl, type);
        if (!found || !found->isEmpty())
            return std::nullopt;
    }
    quint64 editStart = 0;
    if (const std::optional<Box> edts = childOf(movie, track->trak, "edts")) {
        const std::optional<quint64> start = singleEditStart(movie, *edts);
        if (!start || *start > quint64(std::numeric_limits<qint32>::max()))
            return std::nullopt;
        editStart = *start;
    }
    bool broken = false;
    const std::optional<QList<quint64>> sync =
        stssBoxes->isEmpty() ? std::nullopt : syncSamples(movie, stssBoxes->first(), broken);
    Runs deltas(movie, *sttsBox);
    std::optional<Runs> offsets;
    if (!cttsBoxes->isEmpty())
        offsets.emplace(movie, cttsBoxes->first());
    if (broken || !deltas.valid() || (offsets && !offsets->valid()))
        return std::nullopt;

    TrimKeyframes keyframes;
    keyframes.isHighBitDepth = *deep;
    const double target = double(trimStartMs) / 1000.0;
    // ffprobe lists from the keyframe before the window's start, which may
    // be shown before 0.
    const double from = target - kWindowSeconds;
    const double to = target + kWindowSeconds;
    qsizetype nextSync = 0;
    quint64 samples = 0;
    quint64 ticks = 0;
    qint64 dts = 0;
    while (const std::optional<qint64> delta = deltas.next()) {
        if (++samples > kMostSamples)
            return std::nullopt;
        const std::optional<qint64> offset = offsets ? offsets->next() : std::optional<qint64>(0);
        if (*delta < 0 || !offset || *offset < 0)
            return std::nullopt;
        bool key = !sync;
        if (sync && nextSync < sync->size() && (*sync)[nextSync] == samples) {
            key = true;
            ++nextSync;
        }
        // Only a time near the window is written out as ffprobe writes it.
        const qint64 shown = dts + *offset - qint64(editStart);
        const double near = double(shown) / double(*timescale);
        if (key && near > from - 0.001 && near < to + 0.001) {
            const double time = writtenSeconds(shown, *timescale);
            if (time >= from && time < to)
                keyframes.times << time;
        }
        dts += *delta;
        ticks += quint64(*delta);
    }
    keyframes.frameSeconds = frameSeconds(*timescale, samples, ticks);
    if (!keyframes.frameSeconds || *keyframes.frameSeconds + 0.0005 >= kWindowSeconds)
        return std::nullopt;
    return keyframes;
}

} // namespace korvel
