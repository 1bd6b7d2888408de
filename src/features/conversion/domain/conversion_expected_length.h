#pragma once

#include "features/conversion/domain/conversion_job.h"

#include <optional>

namespace korvel {

// How long the job's output plays when it was written to its end: the kept
// part of a trim, else the input's length, over the playback speed. None
// when the job does not say.
std::optional<double> expectedOutputSeconds(const ConversionJob& job);

// Within a second, or 2 % of a long output.
bool playsAsExpected(double probedSeconds, double expectedSeconds);

} // namespace korvel
