/*
 * Picks the preset text that applies to an item and decodes it into a format preset. Resolution
 * walks from the item's own text to the session's per-video map and then to the session default,
 * and the first usable one wins. Text is parsed as JSON, checked for the required shape and only
 * then handed to the preset's own reader.
 */
#include "features/executions/domain/playlist_execution_preset_resolver.h"

#include "core/utils/json.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playlists/domain/playlist_execution_item.h"

namespace korvel::PlaylistExecutionPresetResolver {

namespace {

// Null, empty and whitespace-only text all count as no preset, so resolution moves on instead of
// failing to parse.
bool presetTextNotBlank(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

FormatPresetExtended decodePresetObject(const Json& value)
{
    if (!value.is_object())
        throw FormatError(QStringLiteral("Preset policy must be a JSON object"));
    Json policy = value;
    // Stored TikTok download options carry their format preset beside the outputs.
    const auto kind = policy.find("kind");
    if (kind != policy.end() && jsonString(*kind) == QLatin1String("tiktok_outputs")) {
        const auto advanced = policy.find("advancedPreset");
        if (advanced == policy.end() || !advanced->is_object())
            throw FormatError(QStringLiteral("TikTok download options are missing advancedPreset"));
        // The nested object lives inside policy, so it is copied out before policy is overwritten.
        // The maxResolution check below then applies to the nested preset, not to its wrapper.
        policy = Json(*advanced);
    }
    const auto resolution = policy.find("maxResolution");
    if (resolution == policy.end() || !resolution->is_number())
        throw FormatError(QStringLiteral("Preset policy is missing a numeric maxResolution"));
    return FormatPresetExtended::fromJson(policy);
}

Json parsePresetText(const QString& text)
{
    const Json value = parseJsonLenient(text.trimmed().toUtf8());
    if (value.is_discarded())
        throw FormatError(QStringLiteral("Preset policy is not valid JSON"));
    return value;
}

} // namespace

FormatPresetExtended resolve(const PlaylistExecutionItem& item, const PlaylistExecutionSession& session)
{
    // Text that is present but broken throws out of here; it does not fall through to the
    // session's presets.
    if (presetTextNotBlank(item.requestedPresetJson))
        return decodePresetObject(parsePresetText(*item.requestedPresetJson));
    if (presetTextNotBlank(session.presetByVideoIdJson)) {
        try {
            const Json byVideo = parsePresetText(*session.presetByVideoIdJson);
            if (byVideo.is_object()) {
                const auto entry = byVideo.find(toStdString(item.videoId));
                // A missing entry, or one that is not an object, leaves the block without an error
                // and reaches the default.
                if (entry != byVideo.end() && entry->is_object())
                    return decodePresetObject(*entry);
            }
        } catch (const FormatError&) {
            // A broken per-video entry leaves the video on the session default.
        }
    }
    return decodePresetObject(parsePresetText(session.defaultPresetJson));
}

} // namespace korvel::PlaylistExecutionPresetResolver
