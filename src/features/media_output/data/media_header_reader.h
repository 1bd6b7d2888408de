#pragma once

#include "features/media_output/domain/media_probe.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvel {

// How much of a media file's start the header readers see: a stream list
// that does not fit in it is left to ffprobe.
inline constexpr qsizetype kMediaHeaderBytes = 256 * 1024;

// The first kMediaHeaderBytes of the file at `path`; empty when it cannot be read.
QByteArray mediaHeaderStart(const QString& path);

// How long a movie header the MP4 readers take whole wherever it lies
// (about ten hours of samples); a longer one is left to ffprobe.
inline constexpr qsizetype kMovieHeaderLimit = 16 * 1024 * 1024;

// The ftyp box and the movie header (moov) of the MP4 file at `path`, back
// to back, wherever in the file the moov lies: a header too long for the
// file's start, or written after the media, is still read whole. Empty for
// a file that is no MP4, whose movie header is too long, or that has other
// top-level boxes before it than free space and media.
QByteArray mp4MovieBoxes(const QString& path);

// The stream list of the file at `path`, read by the header reader of the
// container its start names; none for a file no reader fully understands.
std::optional<MediaOutputSource> readMediaHeader(const QString& path);

// As readMediaHeader, with an MP4's movie header read whole wherever it lies.
std::optional<MediaOutputSource> readWholeMediaHeader(const QString& path);

// Whether a header reader's `source` also tells what the check of a plain
// copy compares the copy's output with: the file's length and start, and
// each picture's frame count. A copy planned on such headers is checked
// against them: its inputs need no probe.
bool headerTellsCopyCheck(const MediaOutputSource& source);

} // namespace korvel
