#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <optional>

namespace korvel {

enum class CompressMode { quality, targetSize };
enum class CompressLevel { light, balanced, strong };

struct CompressOptions {
    CompressMode mode = CompressMode::quality;
    CompressLevel level = CompressLevel::balanced;
    ResolutionOption resolution = ResolutionOption::original;
    bool h265 = false;
    // MiB (1,048,576 bytes).
    double targetMB = 20.0;
    bool operator==(const CompressOptions&) const = default;
};

// The slider of the target block: its ends, its step and its divisions.
struct CompressTargetRange {
    double top = 100;
    double bottom = 1;
    double step = 1;
    int divisions = 99;
};

namespace StudioCompress {
// Over half a second of media, and not a file below the lowest target.
bool canTargetSize(const StudioInput& input);
bool inTargetMode(const CompressOptions& options, const StudioInput& input);
double effectiveTargetMB(const CompressOptions& options, const StudioInput& input);
qint64 targetVideoKbps(const CompressOptions& options, const StudioInput& input);
// The choice, or original when it would not make the picture smaller.
ResolutionOption usableResolution(const CompressOptions& options, const StudioInput& input);
std::optional<qint64> estimatedBytes(const CompressOptions& options, const StudioInput& input);
ConversionConfig buildConfig(const CompressOptions& options, const StudioInput& input);
// The mode chosen: a target at or above the input's size becomes half of it.
CompressOptions withMode(CompressOptions options, CompressMode mode, const StudioInput& input);
CompressTargetRange targetRange(const StudioInput& input);
// "12 MB" from 10 on, "3.5 MB" below.
QString megabytes(double mib);
} // namespace StudioCompress

QString toString(CompressMode mode);
QString toString(CompressLevel level);
std::optional<CompressMode> compressModeFromString(const QString& name);
std::optional<CompressLevel> compressLevelFromString(const QString& name);

} // namespace korvel
