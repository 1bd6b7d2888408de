/*
 * Converts one site's remembered format choice to and from JSON and describes it in a line of
 * text. Writing and reading mirror each other: an unset optional is left out of the object, and a
 * member left out reads back as unset. Reading insists on the platform, the quality text and the
 * save time, passes over a mistyped file type, intent or target, and throws for a mistyped
 * override. A new override therefore has to be added to the presence test, the writer and the
 * reader together.
 */
#include "features/settings/domain/platform_quality_preference.h"

#include "features/settings/domain/settings_texts.h"
#include "features/settings/domain/stored_json.h"

#include <stdexcept>

namespace korvel {

using namespace JsonFields;

namespace {
// Leaves the key out for an unset value, so no null is written. The branch is chosen at compile
// time because Qt texts and lists need converting first, while a bool or an int is assigned as it
// is.
template <class T> void putIf(Json& json, const char* key, const std::optional<T>& value) {
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QString>)
        json[key] = toStdString(*value);
    else if constexpr (std::is_same_v<T, QStringList>)
        json[key] = korvel::toJson(*value);
    else
        json[key] = *value;
}

} // namespace

// Tests whether members are set, not what they hold: subtitlesEnabled set to false still counts.
// The file type, intent and target are not looked at.
bool PlatformQualityPreference::hasFormatOverrides() const {
    return videoCodec || audioCodec || containerFormat || fpsPreference || maxResolution ||
           subtitlesEnabled || subtitlesLanguages || subtitlesFormat || embedSubtitles || includeAutoSubs ||
           writeThumbnail || sponsorBlockEnabled || sponsorBlockAction || sponsorBlockCategories ||
           forceRemux || embedThumbnail || embedMetadata || embedChapters;
}

// The namespace is spelled out for the media type because the member toString hides the free
// functions of that name inside this class.
QString PlatformQualityPreference::toString() const {
    return QStringLiteral("PlatformQualityPreference(platform: ") + VideoPlatformX::displayName(platform, settingsText) +
           QStringLiteral(", quality: ") + qualityText + QStringLiteral(", type: MediaType.") +
           korvel::toString(mediaType) + (hasFormatOverrides() ? QStringLiteral(" +overrides") : QString()) +
           QStringLiteral(")");
}

Json PlatformQualityPreference::toJson() const {
    Json json = Json::object();
    json["platform"] = toStdString(korvel::name(platform));
    json["qualityText"] = toStdString(qualityText);
    json["mediaType"] = toStdString(korvel::toString(mediaType));
    json["savedAt"] = toStdString(formatDateTime(savedAt));
    if (fileType)
        json["fileType"] = toStdString(korvel::toString(*fileType));
    if (qualityIntent)
        json["qualityIntent"] = toStdString(korvel::toString(*qualityIntent));
    if (qualityTarget)
        json["qualityTarget"] = qualityTarget->toJson();
    // The keys have to match those fromJson reads; one renamed on one side only would read back as
    // unset without an error.
    putIf(json, "videoCodec", videoCodec);
    putIf(json, "audioCodec", audioCodec);
    putIf(json, "containerFormat", containerFormat);
    putIf(json, "fpsPreference", fpsPreference);
    putIf(json, "maxResolution", maxResolution);
    putIf(json, "subtitlesEnabled", subtitlesEnabled);
    putIf(json, "subtitlesLanguages", subtitlesLanguages);
    putIf(json, "subtitlesFormat", subtitlesFormat);
    putIf(json, "embedSubtitles", embedSubtitles);
    putIf(json, "includeAutoSubs", includeAutoSubs);
    putIf(json, "writeThumbnail", writeThumbnail);
    putIf(json, "sponsorBlockEnabled", sponsorBlockEnabled);
    putIf(json, "sponsorBlockAction", sponsorBlockAction);
    putIf(json, "sponsorBlockCategories", sponsorBlockCategories);
    putIf(json, "forceRemux", forceRemux);
    putIf(json, "embedThumbnail", embedThumbnail);
    putIf(json, "embedMetadata", embedMetadata);
    putIf(json, "embedChapters", embedChapters);
    return json;
}

PlatformQualityPreference PlatformQualityPreference::fromJson(const Json& json) {
    if (!json.is_object())
        throw std::invalid_argument("preference is not an object");
    PlatformQualityPreference p;
    p.platform = VideoPlatformX::fromDbString(requiredText(json, "platform"));
    p.qualityText = requiredText(json, "qualityText");
    p.mediaType = mediaTypeFromString(jsonString(json.value("mediaType", Json())));
    // The null default makes a missing key fail the check below, just as a number or an unreadable
    // text does.
    const auto savedAt = parseDateTime(json.value("savedAt", Json()));
    if (!json.value("savedAt", Json()).is_string() || !savedAt)
        throw std::invalid_argument("\"savedAt\" is not a date-time");
    p.savedAt = *savedAt;
    // From here to the quality target, a member of the wrong JSON type counts as unset: a fileType
    // of 5 is skipped. A target that is an object goes to its own reader, and whatever that throws
    // leaves this method too.
    const Json fileType = json.value("fileType", Json());
    if (fileType.is_string())
        p.fileType = downloadFileTypeFromString(jsonString(fileType));
    const Json intent = json.value("qualityIntent", Json());
    if (intent.is_string())
        p.qualityIntent = downloadQualityIntentFromString(jsonString(intent));
    const Json target = json.value("qualityTarget", Json());
    if (target.is_object())
        p.qualityTarget = PortableQualityTarget::fromJson(target);
    // The overrides are stricter: a videoCodec of 5 throws, and the caller gets no preference at
    // all.
    p.videoCodec = optionalText(json, "videoCodec");
    p.audioCodec = optionalText(json, "audioCodec");
    p.containerFormat = optionalText(json, "containerFormat");
    p.fpsPreference = optionalText(json, "fpsPreference");
    if (const auto height = optionalInteger(json, "maxResolution"))
        p.maxResolution = int(*height);
    p.subtitlesEnabled = optionalBool(json, "subtitlesEnabled");
    p.subtitlesLanguages = optionalTextList(json, "subtitlesLanguages");
    p.subtitlesFormat = optionalText(json, "subtitlesFormat");
    p.embedSubtitles = optionalBool(json, "embedSubtitles");
    p.includeAutoSubs = optionalBool(json, "includeAutoSubs");
    p.writeThumbnail = optionalBool(json, "writeThumbnail");
    p.sponsorBlockEnabled = optionalBool(json, "sponsorBlockEnabled");
    p.sponsorBlockAction = optionalText(json, "sponsorBlockAction");
    p.sponsorBlockCategories = optionalTextList(json, "sponsorBlockCategories");
    p.forceRemux = optionalBool(json, "forceRemux");
    p.embedThumbnail = optionalBool(json, "embedThumbnail");
    p.embedMetadata = optionalBool(json, "embedMetadata");
    p.embedChapters = optionalBool(json, "embedChapters");
    return p;
}

} // namespace korvel
