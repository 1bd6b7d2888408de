/*
 * Reads stored option text as TikTok options with an advanced preset, or else as a bare preset,
 * and gives none for text that fits neither.
 */
#include "features/download_submission/domain/tiktok_execution_options_resolver.h"

#include "core/utils/json.h"

#include <stdexcept>

namespace korvel::TikTokExecutionOptionsResolver {

std::optional<TikTokExecutionOptionsResolution> tryResolve(const QString& text) {
    const Json value = parseJsonLenient(text.toUtf8());
    if (!value.is_object())
        return std::nullopt;
    try {
        if (const auto options = TikTokDownloadOptions::tryFromJson(value))
            return TikTokExecutionOptionsResolution{*options,
                                                    TikTokDownloadOptions::advancedPresetFromJson(value)};
        // Reached only when the text did not read as TikTok options. A numeric `maxResolution`,
        // such as 1080, marks a bare preset, which is paired with default options; the text "1080"
        // in its place gives none.
        const auto resolution = value.find("maxResolution");
        if (resolution != value.end() && resolution->is_number())
            return TikTokExecutionOptionsResolution{TikTokDownloadOptions{},
                                                    FormatPresetExtended::fromJson(value)};
    } catch (const Json::type_error&) {
        // A value of the wrong type makes the stored options unreadable.
        return std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace korvel::TikTokExecutionOptionsResolver
