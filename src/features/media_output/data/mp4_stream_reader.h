#pragma once

#include "features/media_output/domain/media_probe.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvel {

// The stream list of an MP4 or M4A file read from its header, as far as it
// decides an ffmpeg stream copy and its check: each track's index, type,
// codec, picture size, channels, sample rate, language, dispositions,
// sample count and average picture rate, and the movie's length, named as
// ffprobe names them; the start is told only where every track starts at 0
// as ffprobe reads it. Everything else ffprobe would report stays unknown. None for
// a file it does not fully understand (a header past the bytes at hand, a
// fragmented or encrypted file, a rotated picture, cover art, chapters, an
// unknown codec or track kind): ffprobe is then the only reader.
class Mp4StreamReader final {
public:
    // Reads the start of the file at `path`.
    static std::optional<MediaOutputSource> read(const QString& path);
    // Reads `header`, the start of the file at `path`.
    static std::optional<MediaOutputSource> parse(const QString& path, const QByteArray& header);
};

} // namespace korvel
