/*
 * Reads a media file's stream list from its header bytes and picks the parser by the container
 * those bytes show. An MP4 can also be walked box by box, so that its movie header is found behind
 * the media data without reading that data. Failures come back as empty bytes or no value, not as
 * exceptions raised here.
 */
#include "features/media_output/data/media_header_reader.h"

#include "features/media_output/data/matroska_stream_reader.h"
#include "features/media_output/data/mp4_stream_reader.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <utility>

namespace korvel {

QByteArray mediaHeaderStart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMediaHeaderBytes);
}

namespace {

// The bytes 00 00 01 00 give 256. The caller makes sure that at + length lies within `bytes`.
quint64 bigEndian(const QByteArray& bytes, qsizetype at, int length) {
    quint64 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The box at the file's current position: its type and whole size, the
// position left at its start. None past the end or at a box that runs past it.
std::optional<std::pair<QByteArray, qint64>> topBoxAt(QFile& file) {
    const qint64 at = file.pos();
    // Peeking keeps the position; 16 bytes cover the plain 8-byte head and the 64-bit size that
    // may follow it.
    const QByteArray head = file.peek(16);
    if (head.size() < 8)
        return std::nullopt;
    qint64 size = qint64(bigEndian(head, 0, 4));
    qint64 header = 8;
    // Size 1 means that the real size follows the type as 64 bits; size 0 means that the box runs
    // to the end of the file.
    if (size == 1) {
        if (head.size() < 16)
            return std::nullopt;
        const quint64 large = bigEndian(head, 8, 8);
        if (large > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        size = qint64(large);
        header = 16;
    } else if (size == 0) {
        size = file.size() - at;
    }
    // A box shorter than its own head is refused, so each box accepted here moves the walk in
    // mp4MovieBoxes forward.
    if (size < header || size > file.size() - at)
        return std::nullopt;
    return std::pair{head.mid(4, 4), size};
}

} // namespace

QByteArray mp4MovieBoxes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto ftyp = topBoxAt(file);
    if (!ftyp || ftyp->first != "ftyp" || ftyp->second > 4096)
        return {};
    QByteArray boxes = file.read(ftyp->second);
    while (const auto box = topBoxAt(file)) {
        if (box->first == "moov") {
            // Checked before the read, so an oversized header is not loaded into memory.
            if (box->second > kMovieHeaderLimit)
                return {};
            const QByteArray moov = file.read(box->second);
            return moov.size() == box->second ? boxes + moov : QByteArray();
        }
        if (box->first != "free" && box->first != "skip" && box->first != "wide" && box->first != "mdat")
            return {};
        // Skipped by seeking: after a 32-byte ftyp and an mdat of 1,000,000 bytes, the next box is
        // read at 1,000,032.
        if (!file.seek(file.pos() + box->second))
            return {};
    }
    return {};
}

// Falls back to the file's start when no movie boxes were found, which also serves Matroska. Boxes
// that were found but not understood give none, with no second try.
std::optional<MediaOutputSource> readWholeMediaHeader(const QString& path) {
    const QByteArray movie = mp4MovieBoxes(path);
    return movie.isEmpty() ? readMediaHeader(path) : Mp4StreamReader::parse(path, movie);
}

std::optional<MediaOutputSource> readMediaHeader(const QString& path) {
    const QByteArray header = mediaHeaderStart(path);
    if (header.startsWith(QByteArray::fromHex("1a45dfa3")))
        return MatroskaStreamReader::parse(path, header);
    if (header.mid(4, 4) == "ftyp")
        return Mp4StreamReader::parse(path, header);
    return std::nullopt;
}

// Other streams and attached pictures need no frame count; a single video stream without one makes
// the answer false.
bool headerTellsCopyCheck(const MediaOutputSource& source) {
    return source.duration && source.startTime &&
           std::all_of(source.streams.begin(), source.streams.end(), [](const MediaOutputStream& s) {
               return s.codecType != QStringLiteral("video") || s.attachedPicture || s.frameCount;
           });
}

} // namespace korvel
