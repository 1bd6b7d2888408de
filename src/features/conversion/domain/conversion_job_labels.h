#pragma once

#include "features/conversion/domain/conversion_job.h"

#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

// What the job list shows for a job.
QString conversionProgressPercent(const ConversionJob& job);
bool isSameConversionSize(const ConversionJob& job);
QString conversionSizeChangeText(const ConversionJob& job);
QString conversionEtaText(const std::optional<std::chrono::seconds>& eta);

} // namespace korvel
