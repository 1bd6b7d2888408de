#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QStringList>

namespace korvel {

// A trim whose streams are all copied into an MP4, MOV or M4A with its
// movie header in front. Such a run can set room for the header aside at
// the start of the output: the muxer then writes the header there instead
// of moving the whole file behind it once the media is written.
bool copiesTrimIntoFastStart(const ConversionConfig& config);

// `args`, a run's argument list with its fast start, with `bytes` set
// aside at the output's start for the movie header in place of the fast
// start's move: the header is still in front.
QStringList withMovieHeaderRoom(QStringList args, qint64 bytes);

// The most a copied movie header can take: `samples` copied samples, each
// at most one entry in every sample table, and `otherBytes` of the source's
// header besides its sample tables (track and codec descriptions, tags),
// twice over, with a margin.
qint64 movieHeaderRoom(qint64 samples, qint64 otherBytes);

} // namespace korvel
