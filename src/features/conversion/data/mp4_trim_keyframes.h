#pragma once

#include "features/conversion/domain/media_info.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvel {

// The keyframe check of a trim read from an MP4 source's movie header, as
// ffprobe lists it over the two seconds either side of the start: the
// first picture's depth, frame length and keyframe times. None for a file
// the header does not fully tell (another container, fragments, a picture
// other than H.264 with its parameters in the header, wide-gamut colour, a
// track that starts late, recovery points besides the sync samples, frames
// longer than the window): ffprobe reads those.
class Mp4TrimKeyframes final {
public:
    static std::optional<TrimKeyframes> read(const QString& path, qint64 trimStartMs);
    // `movie`: the file's ftyp and moov boxes, back to back.
    static std::optional<TrimKeyframes> parse(const QByteArray& movie, qint64 trimStartMs);
};

} // namespace korvel
