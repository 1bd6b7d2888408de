#pragma once

#include "features/conversion/studio/studio_tools.h"
#include "features/studio/domain/studio_compress.h"
#include "features/studio/domain/studio_convert.h"

#include <optional>

namespace korvel {

// The options of the tools the studio runs.
struct StudioOptions {
    CompressOptions compress;
    ConvertOptions convert;
    bool operator==(const StudioOptions&) const = default;
};

namespace StudioChecks {
// Whether the studio can run the tool yet; the others show what is to come.
bool isBuilt(StudioToolId tool);
// The warning key of the first precondition the run fails, none when it may run.
std::optional<QString> failedPrecondition(StudioToolId tool, const StudioInput& input, const StudioOptions& options);
// The tool's configuration for the input; only for a built tool.
ConversionConfig buildConfig(StudioToolId tool, const StudioInput& input, const StudioOptions& options);
bool supportsBatch(StudioToolId tool);
} // namespace StudioChecks

} // namespace korvel
