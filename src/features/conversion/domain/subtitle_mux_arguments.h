#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QStringList>

namespace korvel {

// The ffmpeg arguments that copy the input with exactly the configured soft
// subtitle tracks: kept streams of the input and tracks read from files,
// each with its language and title. Raises ConversionArgumentError for a
// path ffmpeg would read as an option.
QStringList buildSubtitleMuxArgs(const ConversionConfig& config, const QList<SubtitleTrackSpec>& tracks,
                                 const QString& inputPath, const QString& outputPath);

} // namespace korvel
