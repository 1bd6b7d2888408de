#pragma once

#include "features/conversion/domain/conversion_job.h"

#include <QStringList>

namespace korvel {

// The ffmpeg arguments of one job, without the progress pipe: a conversion
// of the input into the output file, the pieces of a split job into its
// folder, or the one file of a thumbnail or subtitle extraction.
QStringList conversionFfmpegArguments(const ConversionJob& job);

} // namespace korvel
