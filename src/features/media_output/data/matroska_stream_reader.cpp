/*
 * Reads the stream list of a Matroska or WebM file from its header bytes, in the form a probe
 * would give. parse() walks the EBML header and the segment up to the first cluster; Elements
 * steps through one level at a time, and a nested level gets a walker of its own over the same
 * bytes. The answer is all or nothing: a track that cannot be described fully, a sign of
 * attachments or broken structure yields no source. Element offsets count from the start of the
 * byte array, not from the parent.
 */
#include "features/media_output/data/matroska_stream_reader.h"

#include "features/media_output/data/media_header_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvel {
namespace {

// The ids are written with their length marker bits, as number() returns them when it keeps the
// marker.
constexpr quint32 kEbml = 0x1A45DFA3;
constexpr quint32 kDocType = 0x4282;
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kSeekHead = 0x114D9B74;
constexpr quint32 kSeek = 0x4DBB;
constexpr quint32 kSeekId = 0x53AB;
constexpr quint32 kTracks = 0x1654AE6B;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kAttachments = 0x1941A469;
constexpr quint32 kTrackEntry = 0xAE;
constexpr quint32 kTrackType = 0x83;
constexpr quint32 kCodecId = 0x86;
constexpr quint32 kName = 0x536E;
constexpr quint32 kLanguage = 0x22B59C;
constexpr quint32 kLanguageBcp47 = 0x22B59D;
constexpr quint32 kFlagDefault = 0x88;
constexpr quint32 kFlagForced = 0x55AA;
constexpr quint32 kFlagHearingImpaired = 0x55AB;
constexpr quint32 kFlagVisualImpaired = 0x55AC;
constexpr quint32 kFlagTextDescriptions = 0x55AD;
constexpr quint32 kFlagOriginal = 0x55AE;
constexpr quint32 kFlagCommentary = 0x55AF;
constexpr quint32 kVideo = 0xE0;
constexpr quint32 kPixelWidth = 0xB0;
constexpr quint32 kPixelHeight = 0xBA;
constexpr quint32 kAudio = 0xE1;
constexpr quint32 kSamplingFrequency = 0xB5;
constexpr quint32 kChannels = 0x9F;

// No real size can equal this, as an eight-byte size carries only 56 bits of value.
constexpr quint64 kUnknownSize = ~quint64(0);

struct Element {
    quint32 id = 0;
    qsizetype data = 0;
    // kUnknownSize for an element that runs to the end of its parent.
    quint64 size = 0;
};

// The EBML elements of bytes [begin, end), one at a time.
class Elements {
public:
    // An element that runs past the bytes at hand is read as cut there.
    Elements(const QByteArray& bytes, qsizetype begin, qsizetype end)
        : m_bytes(bytes)
        , m_at(begin)
        , m_end(std::min(end, bytes.size())) {}

    // False at the end, or at bytes that are no element: `broken` tells.
    bool next(Element& element) {
        if (m_at >= m_end)
            return false;
        quint64 id = 0;
        quint64 size = 0;
        int idLength = 0;
        int sizeLength = 0;
        // The size starts right after the id. In 42 82 84 the id is 0x4282 in two bytes and the
        // size is 4, so the data begins three bytes in and the next element seven bytes in.
        if (!number(m_at, 4, true, id, idLength) || !number(m_at + idLength, 8, false, size, sizeLength)) {
            m_broken = true;
            return false;
        }
        element = {quint32(id), m_at + idLength + sizeLength, size};
        // Nothing tells where such an element ends, so it takes the rest of the range and is the
        // last one at this level.
        if (size == kUnknownSize) {
            m_at = m_end;
        } else if (size > quint64(m_end - element.data)) {
            // The element is still returned, with its declared size, so a caller that needs all of
            // its data has to ask cut().
            m_cut = true;
            m_at = m_end;
        } else {
            m_at = element.data + qsizetype(size);
        }
        return true;
    }

    bool broken() const { return m_broken; }
    // The last element read runs past the bytes at hand.
    bool cut() const { return m_cut; }

private:
    // A variable-length number of at most `maxLength` bytes; an id keeps its marker bits.
    bool number(qsizetype at, int maxLength, bool keepMarker, quint64& value, int& length) const {
        if (at >= m_end)
            return false;
        const auto first = quint8(m_bytes[at]);
        length = 1;
        // The zero bits before the first one give the length: 0x84 is one byte, 0x42 starts two
        // and 0x1A starts four. A first byte of zero runs past any maxLength and is refused below.
        while (length <= maxLength && !(first & (0x80 >> (length - 1))))
            ++length;
        if (length > maxLength || at + length > m_end)
            return false;
        // Without the marker 0x84 becomes 4; an id keeps it and stays 0x84.
        value = keepMarker ? first : first & (0xFF >> length);
        // Compares the value bits alone: FF is all ones in one byte, and so is 01 followed by
        // seven FF bytes, where the first byte holds no value bits.
        bool allOnes = value == quint64(0xFF >> length);
        for (int i = 1; i < length; ++i) {
            const auto byte = quint8(m_bytes[at + i]);
            allOnes = allOnes && byte == 0xFF;
            value = (value << 8) | byte;
        }
        if (!keepMarker && allOnes)
            value = kUnknownSize;
        return true;
    }

    const QByteArray& m_bytes;
    qsizetype m_at;
    qsizetype m_end;
    bool m_broken = false;
    bool m_cut = false;
};

// The end may lie past the limit when the element is cut; the Elements constructor clamps it.
qsizetype endOf(const Element& element, qsizetype limit) {
    return element.size == kUnknownSize ? limit : element.data + qsizetype(element.size);
}

std::optional<quint64> unsignedOf(const QByteArray& bytes, const Element& element) {
    // The size is tested first, so an unknown size is refused before it is converted. An element
    // without data reads as 0.
    if (element.size > 8 || element.data + qsizetype(element.size) > bytes.size())
        return std::nullopt;
    quint64 value = 0;
    // The most significant byte comes first: 05 00 gives 1280.
    for (quint64 i = 0; i < element.size; ++i)
        value = (value << 8) | quint8(bytes[element.data + qsizetype(i)]);
    return value;
}

std::optional<qint64> integerOf(const QByteArray& bytes, const Element& element) {
    const std::optional<quint64> value = unsignedOf(bytes, element);
    // A value with the top bit of 64 set would turn negative in the conversion.
    if (!value || *value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(*value);
}

std::optional<double> floatOf(const QByteArray& bytes, const Element& element) {
    const std::optional<quint64> raw = unsignedOf(bytes, element);
    if (!raw || (element.size != 4 && element.size != 8))
        return std::nullopt;
    // The bytes are already gathered into an integer, so copying its bits gives the number on any
    // byte order: 47 3B 80 00 is 48000.
    if (element.size == 4) {
        const auto bits = quint32(*raw);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return double(value);
    }
    double value = 0;
    std::memcpy(&value, &*raw, sizeof value);
    return value;
}

QByteArray textOf(const QByteArray& bytes, const Element& element) {
    // mid() stops at the bytes at hand, and an unknown size turns into -1, which also means the
    // rest.
    QByteArray text = bytes.mid(element.data, qsizetype(element.size));
    // Text ends at the first NUL, so padding after it cannot spoil the comparisons.
    const qsizetype nul = text.indexOf('\0');
    return nul < 0 ? text : text.left(nul);
}

// ffprobe's names of the Matroska codec ids; the AAC ids carry their profile after the prefix.
std::optional<QString> codecNameOf(const QByteArray& id) {
    static const QList<std::pair<QByteArray, QString>> exact{{"V_MPEG4/ISO/AVC", QStringLiteral("h264")},
                                                             {"V_MPEGH/ISO/HEVC", QStringLiteral("hevc")},
                                                             {"V_AV1", QStringLiteral("av1")},
                                                             {"V_VP8", QStringLiteral("vp8")},
                                                             {"V_VP9", QStringLiteral("vp9")},
                                                             {"V_MPEG4/ISO/SP", QStringLiteral("mpeg4")},
                                                             {"V_MPEG4/ISO/ASP", QStringLiteral("mpeg4")},
                                                             {"V_MPEG4/ISO/AP", QStringLiteral("mpeg4")},
                                                             {"V_MPEG2", QStringLiteral("mpeg2video")},
                                                             {"V_THEORA", QStringLiteral("theora")},
                                                             {"A_OPUS", QStringLiteral("opus")},
                                                             {"A_VORBIS", QStringLiteral("vorbis")},
                                                             {"A_FLAC", QStringLiteral("flac")},
                                                             {"A_MPEG/L3", QStringLiteral("mp3")},
                                                             {"A_AC3", QStringLiteral("ac3")},
                                                             {"A_EAC3", QStringLiteral("eac3")},
                                                             {"S_TEXT/UTF8", QStringLiteral("subrip")},
                                                             {"S_TEXT/ASS", QStringLiteral("ass")},
                                                             {"S_TEXT/WEBVTT", QStringLiteral("webvtt")}};
    // The whole id has to match. A codec that is not listed costs the entire file its answer,
    // since trackOf() then gives up.
    for (const auto& [name, codec] : exact) {
        if (id == name)
            return codec;
    }
    if (id == "A_AAC" || id.startsWith("A_AAC/"))
        return QStringLiteral("aac");
    return std::nullopt;
}

// Other track types, and 0 for a missing or unreadable number, have no name here and make
// trackOf() refuse.
std::optional<QString> codecTypeOf(quint64 trackType) {
    switch (trackType) {
    case 1:
        return QStringLiteral("video");
    case 2:
        return QStringLiteral("audio");
    case 17:
        return QStringLiteral("subtitle");
    default:
        return std::nullopt;
    }
}

// The picture size or the sampling of a track.
void readDetails(const QByteArray& bytes, const Element& parent, MediaOutputStream& stream) {
    Elements children(bytes, parent.data, endOf(parent, bytes.size()));
    Element child;
    while (children.next(child)) {
        // Picture and sound fields can share one loop because their ids differ.
        if (child.id == kPixelWidth)
            stream.width = integerOf(bytes, child);
        else if (child.id == kPixelHeight)
            stream.height = integerOf(bytes, child);
        else if (child.id == kChannels)
            stream.channels = integerOf(bytes, child);
        else if (child.id == kSamplingFrequency) {
            const std::optional<double> rate = floatOf(bytes, child);
            // Only a whole, positive rate is taken, so 44100.5 sets nothing; the bounds also keep
            // the conversion to an integer in range.
            if (rate && std::isfinite(*rate) && *rate > 0 && *rate < 1e9 && std::floor(*rate) == *rate)
                stream.sampleRate = qint64(*rate);
        }
    }
}

std::optional<MediaOutputStream> trackOf(const QByteArray& bytes, const Element& entry, int index) {
    MediaOutputStream stream;
    stream.index = index;
    std::optional<QString> type;
    std::optional<QString> codec;
    // These starting values stand when the track leaves the element out: the language is English
    // and the track is a default one.
    QByteArray language = "eng";
    bool flagDefault = true;
    std::set<QString> dispositions;
    Elements children(bytes, entry.data, endOf(entry, bytes.size()));
    Element child;
    while (children.next(child)) {
        // Reads whichever child the loop is at; an empty or unreadable flag counts as not set.
        const auto flag = [&] { return unsignedOf(bytes, child).value_or(0) != 0; };
        switch (child.id) {
        case kTrackType:
            type = codecTypeOf(unsignedOf(bytes, child).value_or(0));
            break;
        case kCodecId:
            codec = codecNameOf(textOf(bytes, child));
            break;
        case kName:
            if (const QByteArray name = textOf(bytes, child); !name.isEmpty())
                stream.title = QString::fromUtf8(name);
            break;
        case kLanguage:
            language = textOf(bytes, child);
            break;
        // The mere presence of either element gives the file up, whatever its value.
        case kLanguageBcp47:
        case kFlagTextDescriptions:
            return std::nullopt;
        case kFlagDefault:
            flagDefault = flag();
            break;
        case kFlagForced:
            if (flag())
                dispositions.insert(QStringLiteral("forced"));
            break;
        case kFlagHearingImpaired:
            if (flag())
                dispositions.insert(QStringLiteral("hearing_impaired"));
            break;
        case kFlagVisualImpaired:
            if (flag())
                dispositions.insert(QStringLiteral("visual_impaired"));
            break;
        case kFlagCommentary:
            if (flag())
                dispositions.insert(QStringLiteral("comment"));
            break;
        case kFlagOriginal:
            // Three cases: a set flag means original, a cleared one means dub, and an absent
            // element adds neither.
            dispositions.insert(flag() ? QStringLiteral("original") : QStringLiteral("dub"));
            break;
        case kVideo:
        case kAudio:
            readDetails(bytes, child, stream);
            break;
        default:
            break;
        }
    }
    // Known only after the walk, because the elements may come in any order and a cut shows at the
    // last one.
    if (children.broken() || children.cut() || !type || !codec)
        return std::nullopt;
    // Waits for the end of the loop, since a track without the flag is a default one as well.
    if (flagDefault)
        dispositions.insert(QStringLiteral("default"));
    stream.codecType = *type;
    stream.codecName = *codec;
    // An empty or undetermined language leaves the field unset.
    if (!language.isEmpty() && language != "und")
        stream.language = QString::fromUtf8(language);
    stream.dispositions = std::move(dispositions);
    return stream;
}

bool isMatroska(const QByteArray& bytes, const Element& header) {
    Elements children(bytes, header.data, endOf(header, bytes.size()));
    Element child;
    while (children.next(child)) {
        if (child.id == kDocType) {
            // The first document type decides; a header without one is refused.
            const QByteArray type = textOf(bytes, child);
            return type == "matroska" || type == "webm";
        }
    }
    return false;
}

// Whether the seek index names attachments: their pictures are streams too.
bool seeksAttachments(const QByteArray& bytes, const Element& seekHead) {
    Elements seeks(bytes, seekHead.data, endOf(seekHead, bytes.size()));
    Element seek;
    while (seeks.next(seek)) {
        if (seek.id != kSeek)
            continue;
        Elements fields(bytes, seek.data, endOf(seek, bytes.size()));
        Element field;
        while (fields.next(field)) {
            // The index stores the id as plain bytes, so reading 19 41 A4 69 as a number gives the
            // constant itself.
            if (field.id == kSeekId && unsignedOf(bytes, field) == kAttachments)
                return true;
        }
    }
    // An index that could not be read to its end may hide an attachment, so it counts as naming
    // one.
    return seeks.broken() || seeks.cut();
}

std::optional<QList<MediaOutputStream>> tracksOf(const QByteArray& bytes, const Element& tracks) {
    QList<MediaOutputStream> streams;
    Elements entries(bytes, tracks.data, endOf(tracks, bytes.size()));
    Element entry;
    while (entries.next(entry)) {
        if (entry.id != kTrackEntry)
            continue;
        // Tracks are numbered by their place in the list; there are no gaps, because one
        // unreadable track ends the reading.
        std::optional<MediaOutputStream> stream = trackOf(bytes, entry, int(streams.size()));
        if (!stream)
            return std::nullopt;
        streams << *stream;
    }
    // A list that may lack tracks is not passed on, nor is an empty one.
    if (entries.broken() || entries.cut() || streams.isEmpty())
        return std::nullopt;
    return streams;
}

} // namespace

std::optional<MediaOutputSource> MatroskaStreamReader::read(const QString& path) {
    return parse(path, mediaHeaderStart(path));
}

std::optional<MediaOutputSource> MatroskaStreamReader::parse(const QString& path, const QByteArray& header) {
    Elements top(header, 0, header.size());
    Element ebml;
    // cut() speaks of the element just read, so it is asked after next(): the EBML header must be
    // there in full.
    if (!top.next(ebml) || ebml.id != kEbml || top.cut() || !isMatroska(header, ebml))
        return std::nullopt;
    Element segment;
    // The segment may be cut, as it also holds the media data and usually runs far past these
    // bytes.
    if (!top.next(segment) || segment.id != kSegment)
        return std::nullopt;
    std::optional<QList<MediaOutputStream>> streams;
    Elements children(header, segment.data, endOf(segment, header.size()));
    Element child;
    // The elements before the first cluster; one cut short past the bytes
    // at hand ends the walk, but for the tracks and the seek index.
    while (children.next(child) && child.id != kCluster) {
        if (child.id == kAttachments)
            return std::nullopt;
        // The cut is tested first, so that a partial index is not searched.
        if (child.id == kSeekHead && (children.cut() || seeksAttachments(header, child)))
            return std::nullopt;
        if (child.id == kTracks) {
            // A second track list is refused, as is one that continues past the bytes at hand.
            if (streams || children.cut())
                return std::nullopt;
            streams = tracksOf(header, child);
            if (!streams)
                return std::nullopt;
        }
    }
    // A cut in some other element does no harm once the tracks are read, but bytes that end inside
    // an id or size count as broken.
    if (!streams || children.broken())
        return std::nullopt;
    MediaOutputSource source;
    source.path = path;
    // One name serves both document types, as in ffprobe's own answer.
    source.formatName = QStringLiteral("matroska,webm");
    source.streams = *streams;
    return source;
}

} // namespace korvel
