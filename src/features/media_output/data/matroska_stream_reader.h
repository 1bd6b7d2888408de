#pragma once

#include "features/media_output/domain/media_probe.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvel {

// The stream list of a Matroska or WebM file read from its header, as far
// as it decides an ffmpeg stream copy: each track's index, type, codec,
// picture size, language, title and dispositions, named as ffprobe names
// them. Everything else ffprobe would report stays unknown. None for a file
// it does not fully understand (another container, an unknown codec or
// track type, attachments, a header cut short): ffprobe is then the only
// reader.
class MatroskaStreamReader final {
public:
    // Reads the start of the file at `path`.
    static std::optional<MediaOutputSource> read(const QString& path);
    // Reads `header`, the start of the file at `path`.
    static std::optional<MediaOutputSource> parse(const QString& path, const QByteArray& header);
};

} // namespace korvel
