#include "features/media_output/data/media_header_reader.h"

#include "features/media_output/data/matroska_stream_reader.h"
#include "features/media_output/data/mp4_stream_reader.h"

#include <QFile>
#include <algorithm>

namespace korvel {

QByteArray mediaHeaderStart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMediaHeaderBytes);
}

std::optional<MediaOutputSource> readMediaHeader(const QString& path) {
    const QByteArray header = mediaHeaderStart(path);
    if (header.startsWith(QByteArray::fromHex("1a45dfa3")))
        return MatroskaStreamReader::parse(path, header);
    if (header.mid(4, 4) == "ftyp")
        return Mp4StreamReader::parse(path, header);
    return std::nullopt;
}

bool headerTellsCopyCheck(const MediaOutputSource& source) {
    return source.duration && source.startTime &&
           std::all_of(source.streams.begin(), source.streams.end(), [](const MediaOutputStream& s) {
               return s.codecType != QStringLiteral("video") || s.attachedPicture || s.frameCount;
           });
}

} // namespace korvel
