/*
 * Decides whether a stream copy can write its metadata while packaging, and picks the matching
 * ffmpeg arguments.
 */
#include "features/media_output/data/packaging_metadata.h"

#include "features/media_output/data/media_output_service.h"
#include "features/media_output/domain/media_output_plan.h"

namespace korvel {

bool carriesMetadataInPackaging(const MediaOutputPlan& plan, const MediaOutputPlan& packaging) {
    // Equal counts mean packaging brought in no further input or mapping; the contents of the two
    // lists are not compared.
    return !plan.encodes() && packaging.inputs.size() == plan.inputs.size() &&
           packaging.mappings.size() == plan.mappings.size() && packaging.hasOnlyMetadataOptionalContent();
}

bool copyCarriesMetadata(const MediaOutputPlan& plan, const MediaOutputProcessRequest& request) {
    // Assets and tags are ruled out first, so the trial plan can be built with both left empty.
    return request.packagingAssets.isEmpty() && request.outputTags.isEmpty() &&
           carriesMetadataInPackaging(plan, plan.withPackagingInputs({}, {}, request.outputChapters));
}

QStringList copyArguments(const MediaOutputPlan& plan, bool withMetadata, const QString& outputPath) {
    return withMetadata ? plan.argumentsWithMetadata(outputPath)
                        : plan.arguments(outputPath, std::nullopt, false);
}

} // namespace korvel
