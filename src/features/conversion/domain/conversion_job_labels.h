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
// The job's sizes in B, KB, MB (one decimal) or GB (two); the output's is
// empty until it is known.
QString conversionInputSizeLabel(const ConversionJob& job);
QString conversionOutputSizeLabel(const ConversionJob& job);
QString conversionEtaText(const std::optional<std::chrono::seconds>& eta);
// The job's stored failure in the words of the current language.
QString conversionFailureText(const ConversionJob& job);

} // namespace korvel
