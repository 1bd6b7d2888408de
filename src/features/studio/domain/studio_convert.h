#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <QList>
#include <optional>

namespace korvel {

enum class ConvertQuality { high, balanced, small };

struct ConvertOptions {
    std::optional<OutputFormat> format;
    ConvertQuality quality = ConvertQuality::balanced;
    qint64 audioKbps = 192;
    qint64 gifStartMs = 0;
    qint64 gifLengthMs = 5000;
    qint64 gifFps = 12;
    qint64 gifWidth = 480;
    // Raised whenever the range preview is to jump to gifSeekMs.
    qint64 gifSeekToken = 0;
    qint64 gifSeekMs = 0;
    bool operator==(const ConvertOptions&) const = default;
};

namespace StudioConvert {
inline constexpr qint64 kLongestRangeMs = 15000;
QList<OutputFormat> targets(const StudioInput& input);
OutputFormat effectiveFormat(const ConvertOptions& options, const StudioInput& input);
ConversionConfig buildConfig(const ConvertOptions& options, OutputFormat format, const StudioInput& input);
// A new input's range: from 0, as long as a clip under five seconds, else 5 s.
ConvertOptions withNewInput(ConvertOptions options, qint64 durationMs);
ConvertOptions withRangeStart(ConvertOptions options, qint64 startMs, qint64 durationMs);
ConvertOptions withRangeLength(ConvertOptions options, qint64 lengthMs, qint64 durationMs);
qint64 gifEstimateBytes(const ConvertOptions& options);
// The length chips the range offers for a clip of that duration.
QList<qint64> lengthChips(qint64 durationMs);
} // namespace StudioConvert

QString toString(ConvertQuality quality);
std::optional<ConvertQuality> convertQualityFromString(const QString& name);

} // namespace korvel
