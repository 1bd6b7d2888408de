#include "features/studio/domain/studio_checks.h"

#include <stdexcept>

namespace korvel {

bool StudioChecks::isBuilt(StudioToolId tool) { return supportsBatch(tool); }

bool StudioChecks::supportsBatch(StudioToolId tool) {
    return tool == StudioToolId::compress || tool == StudioToolId::convert;
}

std::optional<QString> StudioChecks::failedPrecondition(StudioToolId tool, const StudioInput& input,
                                                        const StudioOptions& options) {
    const bool probeSaysNoAudio = input.mediaInfo && !input.mediaInfo->hasAudio;
    switch (tool) {
    case StudioToolId::compress: return std::nullopt;
    case StudioToolId::convert:
        if (outputFormatCategory(StudioConvert::effectiveFormat(options.convert, input)) ==
                OutputFormatCategory::audio &&
            probeSaysNoAudio)
            return QStringLiteral("studio.error.noAudioToExtract");
        return std::nullopt;
    default: return QStringLiteral("studio.toolComingSoon");
    }
}

ConversionConfig StudioChecks::buildConfig(StudioToolId tool, const StudioInput& input, const StudioOptions& options) {
    switch (tool) {
    case StudioToolId::compress: return StudioCompress::buildConfig(options.compress, input);
    case StudioToolId::convert:
        return StudioConvert::buildConfig(options.convert, StudioConvert::effectiveFormat(options.convert, input),
                                          input);
    default: throw std::logic_error("the studio has no builder for " + toString(tool).toStdString());
    }
}

} // namespace korvel
