#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The room the movie header of a copy of `keptMs` of the MP4 at
// `inputPath` needs at most, from the source's own header: its streams'
// sample counts in the kept share and what else its header holds. None for
// a source whose header the reader does not fully tell: the muxer then
// moves the file behind the header as usual.
std::optional<qint64> copiedMovieHeaderRoom(const QString& inputPath, qint64 keptMs, qint64 tagBytes);

} // namespace korvel
