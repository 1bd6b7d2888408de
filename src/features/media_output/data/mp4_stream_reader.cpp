#include "features/media_output/data/mp4_stream_reader.h"

#include "features/media_output/data/media_header_reader.h"
#include "features/media_output/data/mp4_boxes.h"

#include <QList>
#include <array>

namespace korvel {
namespace {

using namespace mp4;

// A descriptor of an elementary stream descriptor: its tag and payload.
struct Descriptor {
    quint64 tag = 0;
    qsizetype data = 0;
    qsizetype end = 0;
};

std::optional<Descriptor> descriptorAt(Fields& fields) {
    const std::optional<quint64> tag = fields.take(1);
    quint64 length = 0;
    for (int i = 0; i < 4; ++i) {
        const std::optional<quint64> byte = fields.take(1);
        if (!byte)
            return std::nullopt;
        length = (length << 7) | (*byte & 0x7F);
        if (!(*byte & 0x80))
            break;
        if (i == 3)
            return std::nullopt;
    }
    if (!tag || quint64(fields.left()) < length)
        return std::nullopt;
    return Descriptor{*tag, fields.at(), fields.at() + qsizetype(length)};
}

constexpr std::array<qint64, 13> kAacRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                           22050, 16000, 12000, 11025, 8000,  7350};

// Low-complexity AAC from its decoder configuration, with no or an explicitly
// absent SBR extension: any other profile ffprobe reports as it decodes.
bool readAacConfig(const QByteArray& config, MediaOutputStream& stream) {
    if (config.size() != 2 && config.size() != 5)
        return false;
    const quint64 bits = (quint64(quint8(config[0])) << 8) | quint8(config[1]);
    const quint64 objectType = bits >> 11;
    const quint64 rateIndex = (bits >> 7) & 0xF;
    const quint64 channelConfig = (bits >> 3) & 0xF;
    if (objectType != 2 || rateIndex >= kAacRates.size() || channelConfig < 1 || channelConfig > 6 ||
        (bits & 0x7))
        return false;
    // The sync extension: 0x2b7, SBR's object type and a zero SBR flag.
    if (config.size() == 5 && config.mid(2) != QByteArray::fromHex("56e500"))
        return false;
    stream.codecName = QStringLiteral("aac");
    stream.sampleRate = kAacRates[rateIndex];
    stream.channels = qint64(channelConfig);
    return true;
}

// The codec of an MPEG-4 audio entry, from its elementary stream descriptor.
bool readEsds(const QByteArray& bytes, const Box& esds, MediaOutputStream& stream) {
    Fields fields(bytes, esds);
    if (fields.take(4) != 0)
        return false;
    const std::optional<Descriptor> es = descriptorAt(fields);
    if (!es || es->tag != 3)
        return false;
    Fields inner(bytes, Box{{}, es->data, es->end});
    const std::optional<quint64> esFlags = inner.take(2) ? inner.take(1) : std::nullopt;
    if (!esFlags || (*esFlags & 0xE0))
        return false;
    const std::optional<Descriptor> decoder = descriptorAt(inner);
    if (!decoder || decoder->tag != 4)
        return false;
    Fields config(bytes, Box{{}, decoder->data, decoder->end});
    const std::optional<quint64> objectType = config.take(1);
    if (!objectType || !config.skip(12))
        return false;
    // MPEG audio (mp3) is left to ffprobe: its entries' channel counts are not its frames'.
    const std::optional<Descriptor> specific = descriptorAt(config);
    if (*objectType != 0x40 || !specific || specific->tag != 5)
        return false;
    return readAacConfig(bytes.mid(specific->data, specific->end - specific->data), stream);
}

constexpr std::array<qint64, 8> kAc3Channels{2, 1, 2, 3, 3, 4, 4, 5};
constexpr std::array<qint64, 3> kAc3Rates{48000, 44100, 32000};

// Channels and rate of an AC-3 entry, or of an E-AC-3 one of a single substream.
bool readAc3(const QByteArray& bytes, const Box& entry, bool enhanced, MediaOutputStream& stream) {
    const std::optional<Box> box = childOf(bytes, entry, enhanced ? "dec3" : "dac3", 28);
    if (!box)
        return false;
    Fields fields(bytes, *box);
    if (enhanced) {
        const std::optional<quint64> head = fields.take(2);
        if (!head || (*head & 0x7))
            return false;
    }
    const std::optional<quint64> bits = fields.take(3);
    if (!bits)
        return false;
    const quint64 fscod = *bits >> 22;
    const quint64 acmod = enhanced ? (*bits >> 9) & 0x7 : (*bits >> 11) & 0x7;
    const quint64 lfe = enhanced ? (*bits >> 8) & 0x1 : (*bits >> 10) & 0x1;
    if (fscod >= kAc3Rates.size() || (enhanced && ((*bits >> 1) & 0xF)))
        return false;
    stream.codecName = enhanced ? QStringLiteral("eac3") : QStringLiteral("ac3");
    stream.sampleRate = kAc3Rates[fscod];
    stream.channels = kAc3Channels[acmod] + qint64(lfe);
    return true;
}

// The codec, channels and rate of an audio sample entry.
bool readAudioEntry(const QByteArray& bytes, const Box& entry, MediaOutputStream& stream) {
    Fields fields(bytes, entry);
    // Version 0 only: QuickTime's later sound entries carry more fields.
    // Channels and rate are the configuration's: the entry's may differ.
    if (!fields.skip(8) || fields.take(2) != 0)
        return false;
    if (entry.type == "mp4a") {
        const std::optional<Box> esds = childOf(bytes, entry, "esds", 28);
        return esds && readEsds(bytes, *esds, stream);
    }
    if (entry.type == "Opus") {
        const std::optional<Box> dops = childOf(bytes, entry, "dOps", 28);
        if (!dops || dops->end - dops->data < 11 || bytes[dops->data] != 0)
            return false;
        stream.codecName = QStringLiteral("opus");
        stream.channels = quint8(bytes[dops->data + 1]);
        stream.sampleRate = 48000;
        return true;
    }
    if (entry.type == "fLaC") {
        const std::optional<Box> dfla = childOf(bytes, entry, "dfLa", 28);
        if (!dfla)
            return false;
        Fields info(bytes, *dfla);
        // A full box, then the stream info block: its sample rate and channels follow 10 bytes of sizes.
        if (info.take(4) != 0 || (info.take(4).value_or(0) & 0x7FFFFFFF) != 34 || !info.skip(10))
            return false;
        const std::optional<quint64> packed = info.take(3);
        if (!packed || (*packed >> 4) == 0)
            return false;
        stream.codecName = QStringLiteral("flac");
        stream.sampleRate = qint64(*packed >> 4);
        stream.channels = qint64(((*packed >> 1) & 0x7) + 1);
        return true;
    }
    if (entry.type == "ac-3" || entry.type == "ec-3")
        return readAc3(bytes, entry, entry.type == "ec-3", stream);
    return false;
}

std::optional<QString> videoCodecOf(const QByteArray& type) {
    if (type == "avc1" || type == "avc3")
        return QStringLiteral("h264");
    if (type == "hvc1" || type == "hev1")
        return QStringLiteral("hevc");
    if (type == "av01")
        return QStringLiteral("av1");
    if (type == "vp09")
        return QStringLiteral("vp9");
    return std::nullopt;
}

bool readVideoEntry(const QByteArray& bytes, const Box& entry, MediaOutputStream& stream) {
    const std::optional<QString> codec = videoCodecOf(entry.type);
    Fields fields(bytes, entry);
    if (!codec || !fields.skip(24))
        return false;
    const std::optional<quint64> width = fields.take(2);
    const std::optional<quint64> height = fields.take(2);
    if (!width || !height || !*width || !*height || !fields.skip(50))
        return false;
    // Protection, or a stereo or spherical layout ffprobe would report.
    Boxes children(bytes, fields.at(), entry.end);
    Box child;
    while (children.next(child)) {
        if (child.type == "sinf" || child.type == "st3d" || child.type == "sv3d")
            return false;
    }
    if (children.broken())
        return false;
    stream.codecName = *codec;
    stream.width = qint64(*width);
    stream.height = qint64(*height);
    return true;
}

// The one sample description of a track.
bool readSampleDescription(const QByteArray& bytes, const Box& stbl, bool video, MediaOutputStream& stream) {
    const std::optional<Box> stsd = childOf(bytes, stbl, "stsd");
    if (!stsd)
        return false;
    Fields fields(bytes, *stsd);
    if (fields.take(4) != 0 || fields.take(4) != 1)
        return false;
    Boxes entries(bytes, fields.at(), stsd->end);
    Box entry;
    if (!entries.next(entry))
        return false;
    return video ? readVideoEntry(bytes, entry, stream) : readAudioEntry(bytes, entry, stream);
}

// ISO 639-2 from the packed letters of a media header; Macintosh codes are left to ffprobe.
std::optional<QString> languageOf(quint64 packed) {
    if (packed < 0x400 || packed == 0x7FFF)
        return std::nullopt;
    QString language;
    for (int shift = 10; shift >= 0; shift -= 5)
        language += QChar(char(((packed >> shift) & 0x1F) + 0x60));
    return language;
}

// The sample count of a track and, for a picture, its average rate, from
// its table of decoding times, as ffprobe takes them.
void readSampleTimes(const QByteArray& bytes, const Box& stbl, quint64 timescale, MediaOutputStream& stream) {
    const std::optional<Box> stts = childOf(bytes, stbl, "stts");
    if (!stts)
        return;
    Fields fields(bytes, *stts);
    const std::optional<quint64> head = fields.take(4);
    const std::optional<quint64> entries = fields.take(4);
    if (head != 0 || !entries || quint64(fields.left()) / 8 < *entries)
        return;
    quint64 samples = 0;
    double ticks = 0;
    for (quint64 i = 0; i < *entries; ++i) {
        const quint64 count = fields.take(4).value_or(0);
        samples += count;
        ticks += double(count) * double(fields.take(4).value_or(0));
    }
    stream.frameCount = qint64(samples);
    if (stream.codecType == QStringLiteral("video") && timescale > 0 && ticks > 0)
        stream.averageFrameRate = double(samples) * double(timescale) / ticks;
}

// `reordered`: the track's pictures are shown in another order than they
// are decoded in, so that without an edit list it starts after 0.
bool readMedia(const QByteArray& bytes, const Box& mdia, MediaOutputStream& stream, bool& reordered) {
    const std::optional<Box> mdhd = childOf(bytes, mdia, "mdhd");
    const std::optional<Box> hdlr = childOf(bytes, mdia, "hdlr");
    const std::optional<Box> minf = childOf(bytes, mdia, "minf");
    if (!mdhd || !hdlr || !minf)
        return false;
    Fields header(bytes, *mdhd);
    const std::optional<quint64> version = header.take(1);
    if (!version || *version > 1 || !header.skip(3 + (*version ? 16 : 8)))
        return false;
    const std::optional<quint64> timescale = header.take(4);
    if (!timescale || !header.skip(*version ? 8 : 4))
        return false;
    const std::optional<quint64> packed = header.take(2);
    const std::optional<QString> language = packed ? languageOf(*packed) : std::nullopt;
    Fields handler(bytes, *hdlr);
    if (!handler.skip(8) || !language)
        return false;
    const std::optional<quint64> kind = handler.take(4);
    const bool video = kind == 0x76696465; // vide
    if (!video && kind != 0x736F756E)      // soun
        return false;
    const std::optional<Box> stbl = childOf(bytes, *minf, "stbl");
    if (!stbl || !readSampleDescription(bytes, *stbl, video, stream))
        return false;
    stream.codecType = video ? QStringLiteral("video") : QStringLiteral("audio");
    stream.language = *language;
    readSampleTimes(bytes, *stbl, *timescale, stream);
    reordered = bool(childOf(bytes, *stbl, "ctts"));
    return true;
}

// An edit list ffprobe reads as starting at 0: a single edit that starts
// inside the media at the normal rate. An empty edit delays the track, and
// several edits cut it.
bool startsAtZero(const QByteArray& bytes, const Box& edts) {
    return singleEditStart(bytes, edts).has_value();
}

// Enabled tracks are the default ones; a turned or scaled picture is left to ffprobe.
bool readTrackHeader(const QByteArray& bytes, const Box& tkhd, MediaOutputStream& stream) {
    Fields fields(bytes, tkhd);
    const std::optional<quint64> version = fields.take(1);
    const std::optional<quint64> flags = fields.take(3);
    if (!version || *version > 1 || !flags || !fields.skip((*version ? 32 : 20) + 16))
        return false;
    static const QByteArray identity =
        QByteArray::fromHex("000100000000000000000000000000000001000000000000000000000000000040000000");
    if (fields.left() < identity.size() || bytes.mid(fields.at(), identity.size()) != identity)
        return false;
    stream.dispositions = std::set<QString>{};
    if (*flags & 1)
        stream.dispositions->insert(QStringLiteral("default"));
    return true;
}

// Track metadata of names alone: ffprobe takes no title from them.
bool namesOnly(const QByteArray& bytes, const Box& udta) {
    Boxes children(bytes, udta.data, udta.end);
    Box child;
    while (children.next(child)) {
        if (child.type != "name")
            return false;
    }
    return !children.broken();
}

// `atZero`: ffprobe reports the track as starting at 0.
std::optional<MediaOutputStream> streamOfTrak(const QByteArray& bytes, const Box& trak, int index,
                                              bool& atZero) {
    MediaOutputStream stream;
    stream.index = index;
    bool header = false;
    bool media = false;
    bool reordered = false;
    std::optional<bool> edited;
    Boxes children(bytes, trak.data, trak.end);
    Box child;
    while (children.next(child)) {
        if (child.type == "tkhd" && !header)
            header = readTrackHeader(bytes, child, stream);
        else if (child.type == "mdia" && !media)
            media = readMedia(bytes, child, stream, reordered);
        else if (child.type == "edts" && !edited)
            edited = startsAtZero(bytes, child);
        else if (!(child.type == "udta" && namesOnly(bytes, child)))
            // References, roles and anything else may make ffprobe list more.
            return std::nullopt;
    }
    if (children.broken() || !header || !media)
        return std::nullopt;
    atZero = edited.value_or(!reordered);
    return stream;
}

// File metadata is read only for what it adds to the stream list: cover art
// and chapters are left to ffprobe.
bool addsStreamsOrChapters(const QByteArray& bytes, const Box& udta) {
    const QByteArray payload = bytes.mid(udta.data, udta.end - udta.data);
    return payload.contains("covr") || payload.contains("chpl");
}

// `atZero`: every track starts at 0.
std::optional<QList<MediaOutputStream>> streamsOfMoov(const QByteArray& bytes, const Box& moov,
                                                      bool& atZero) {
    QList<MediaOutputStream> streams;
    atZero = true;
    Boxes children(bytes, moov.data, moov.end);
    Box child;
    while (children.next(child)) {
        if (child.type == "trak") {
            bool trackAtZero = false;
            std::optional<MediaOutputStream> stream =
                streamOfTrak(bytes, child, int(streams.size()), trackAtZero);
            if (!stream)
                return std::nullopt;
            atZero = atZero && trackAtZero;
            streams << *stream;
        } else if (child.type == "udta") {
            if (addsStreamsOrChapters(bytes, child))
                return std::nullopt;
        } else if (child.type != "mvhd" && child.type != "iods" && child.type != "free" &&
                   child.type != "skip") {
            // Fragments (mvex), a compressed header and the like.
            return std::nullopt;
        }
    }
    if (children.broken() || streams.isEmpty())
        return std::nullopt;
    return streams;
}

// The movie's length from its header, in seconds; none when it tells none.
std::optional<double> movieDuration(const QByteArray& bytes, const Box& moov) {
    const std::optional<Box> mvhd = childOf(bytes, moov, "mvhd");
    if (!mvhd)
        return std::nullopt;
    Fields fields(bytes, *mvhd);
    const std::optional<quint64> version = fields.take(1);
    if (!version || *version > 1 || !fields.skip(3 + (*version ? 16 : 8)))
        return std::nullopt;
    const std::optional<quint64> timescale = fields.take(4);
    const std::optional<quint64> duration = fields.take(*version ? 8 : 4);
    const quint64 unknown = *version ? ~quint64(0) : quint64(0xFFFFFFFF);
    if (!timescale || !*timescale || !duration || !*duration || *duration == unknown)
        return std::nullopt;
    return double(*duration) / double(*timescale);
}

} // namespace

std::optional<MediaOutputSource> Mp4StreamReader::read(const QString& path) {
    return parse(path, mediaHeaderStart(path));
}

std::optional<MediaOutputSource> Mp4StreamReader::parse(const QString& path, const QByteArray& header) {
    Boxes top(header, 0, header.size());
    Box ftyp;
    if (!top.next(ftyp) || ftyp.type != "ftyp" || ftyp.end - ftyp.data < 8)
        return std::nullopt;
    const QString brand = QString::fromLatin1(header.mid(ftyp.data, 4)).trimmed();
    if (brand.isEmpty() || brand == QStringLiteral("qt"))
        return std::nullopt;
    Box box;
    while (top.next(box)) {
        if (box.type == "moov") {
            bool atZero = false;
            std::optional<QList<MediaOutputStream>> streams = streamsOfMoov(header, box, atZero);
            if (!streams)
                return std::nullopt;
            MediaOutputSource source;
            source.path = path;
            source.formatName = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
            source.majorBrand = brand;
            source.streams = *streams;
            source.duration = movieDuration(header, box);
            if (atZero)
                source.startTime = 0.0;
            return source;
        }
        if (box.type != "free" && box.type != "skip" && box.type != "wide" && box.type != "mdat")
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace korvel
