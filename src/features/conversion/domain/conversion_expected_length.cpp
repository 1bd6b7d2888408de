/*
 * Works out how long a job's output should play and judges a probed length against it. A trim from
 * 5000 to 15000 ms at speed 2 gives 10 / 2 = 5 seconds.
 */
#include "features/conversion/domain/conversion_expected_length.h"

#include <algorithm>
#include <cmath>

namespace korvel {

std::optional<double> expectedOutputSeconds(const ConversionJob& job) {
    std::optional<double> seconds;
    if (job.config.trim)
        seconds = double(job.config.trim->endMs - job.config.trim->startMs) / 1000.0;
    else if (job.duration)
        seconds = double(job.duration->count()) / 1000.0;
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    if (job.config.speed && *job.config.speed > 0)
        *seconds /= *job.config.speed;
    return seconds;
}

bool playsAsExpected(double probedSeconds, double expectedSeconds) {
    // The one-second floor governs up to 50 seconds; a 600-second output may differ by 12.
    return std::abs(probedSeconds - expectedSeconds) <= std::max(1.0, expectedSeconds * 0.02);
}

} // namespace korvel
