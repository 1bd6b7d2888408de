#include "features/settings/domain/format_preset.h"

#include "core/utils/enum_names.h"
#include "features/settings/domain/stored_json.h"

#include <algorithm>

namespace korvel {

using namespace JsonFields;

namespace {
constexpr EnumNameTable<AudioQualityIntent, 3> intentNames{"boundedAutomatic", "explicitBitrate", "bestAvailable"};

template <class E, size_t N>
std::optional<E> fromJsonName(const EnumNameTable<E, N>& names, const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return enumFromName<E>(names, jsonString(value));
}

// The text of a JSON string; empty for any other value, which no name matches.
QString nameOf(const Json& value) {
    return value.is_string() ? jsonString(value) : QString();
}

template <class E> Json nameJson(E value) {
    return toStdString(toString(value));
}
} // namespace

QString toString(AudioQualityIntent value) {
    return enumName(intentNames, value);
}

FormatPresetFallback formatPresetFallbackFromJson(const Json& value) {
    return formatPresetFallbackFromString(nameOf(value));
}
LanguagePreferencePolicy languagePolicyFromJson(const Json& value) {
    return languagePreferencePolicyFromString(nameOf(value));
}
AudioTrackFallback audioTrackFallbackFromJson(const Json& value) {
    return audioTrackFallbackFromString(nameOf(value));
}
SubtitleTrackFallback subtitleTrackFallbackFromJson(const Json& value) {
    return subtitleTrackFallbackFromString(nameOf(value));
}
ConversionFallback conversionFallbackFromJson(const Json& value) {
    return conversionFallbackFromString(nameOf(value));
}
std::optional<PlaybackPlatformTarget> playbackTargetFromJson(const Json& value) {
    return playbackPlatformTargetFromString(nameOf(value));
}
std::optional<PlaybackPlatformTarget> playbackTargetFromFormatChoice(const QString& choice) {
    static const QString prefix = QStringLiteral("platform:");
    if (!choice.startsWith(prefix))
        return std::nullopt;
    return playbackPlatformTargetFromString(choice.mid(prefix.size()));
}

AudioQualityIntent audioQualityIntentFromJson(const Json& value, std::optional<qint64> rawBitrate) {
    const auto stored = fromJsonName<AudioQualityIntent>(intentNames, value);
    if (stored == AudioQualityIntent::bestAvailable || stored == AudioQualityIntent::boundedAutomatic)
        return *stored;
    return rawBitrate && *rawBitrate >= 1 ? AudioQualityIntent::explicitBitrate
                                          : AudioQualityIntent::boundedAutomatic;
}

bool isAudioContainer(const QString& container) {
    static const QStringList audio{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("opus"),
                                   QStringLiteral("wav"), QStringLiteral("flac")};
    return audio.contains(container.trimmed().toLower());
}

QList<AudioQualityChoice> AudioQualityChoice::standardOptions() {
    QList<AudioQualityChoice> options{{AudioQualityIntent::bestAvailable, std::nullopt},
                                      {AudioQualityIntent::boundedAutomatic, 128}};
    for (const int kbps : {320, 256, 192, 160, 128, 96, 64, 48, 32})
        options.append({AudioQualityIntent::explicitBitrate, kbps});
    return options;
}

QList<AudioQualityChoice> AudioQualityChoice::optionsIncluding(const AudioQualityChoice& choice) {
    QList<AudioQualityChoice> standard = standardOptions();
    if (standard.contains(choice))
        return standard;
    QList<AudioQualityChoice> explicitOnes;
    for (const auto& option : standard)
        if (option.intent == AudioQualityIntent::explicitBitrate)
            explicitOnes.append(option);
    explicitOnes.append(choice);
    std::stable_sort(explicitOnes.begin(), explicitOnes.end(), [](const auto& a, const auto& b) {
        return a.bitrate.value_or(0) > b.bitrate.value_or(0);
    });
    return QList<AudioQualityChoice>{standard[0], standard[1]} + explicitOnes;
}

FormatPresetExtended FormatPresetExtended::fromJson(const Json& json) {
    FormatPresetExtended p;
    const std::optional<double> bitrateNumber = optionalNumber(json, "audioBitrate");
    const std::optional<qint64> rawBitrate = bitrateNumber ? std::optional<qint64>(qint64(*bitrateNumber)) : std::nullopt;
    p.audioBitrate = rawBitrate && *rawBitrate >= 1 ? std::optional<int>(int(*rawBitrate)) : std::nullopt;
    p.audioQualityIntent =
        audioQualityIntentFromJson(JsonLenient::memberOrNull(json, "audioQualityIntent"), rawBitrate);
    p.id = optionalText(json, "id").value_or(QString());
    p.name = optionalText(json, "name").value_or(QStringLiteral("Untitled"));
    p.isBuiltIn = optionalBool(json, "isBuiltIn").value_or(false);
    p.maxResolution = int(optionalNumber(json, "maxResolution").value_or(0));
    p.videoCodec = optionalText(json, "videoCodec").value_or(QStringLiteral("auto"));
    p.audioCodec = optionalText(json, "audioCodec").value_or(QStringLiteral("auto"));
    p.containerFormat = optionalText(json, "containerFormat").value_or(QStringLiteral("mp4"));
    p.fpsPreference = optionalText(json, "fpsPreference").value_or(QStringLiteral("auto"));
    p.audioOnly = optionalBool(json, "audioOnly").value_or(false);
    p.fallbackBehavior = formatPresetFallbackFromJson(JsonLenient::memberOrNull(json, "fallbackBehavior"));
    p.autoUseMkvForHighResolution = optionalBool(json, "autoUseMkvForHighResolution").value_or(false);
    p.audioLanguagePolicy = languagePolicyFromJson(JsonLenient::memberOrNull(json, "audioLanguagePolicy"));
    p.preferredAudioLanguage = optionalText(json, "preferredAudioLanguage").value_or(QStringLiteral("vi"));
    p.audioTrackFallback = audioTrackFallbackFromJson(JsonLenient::memberOrNull(json, "audioTrackFallback"));
    p.saveLocation = optionalText(json, "saveLocation");
    p.saveToVault = optionalBool(json, "saveToVault").value_or(false);
    p.subtitlesEnabled = optionalBool(json, "subtitlesEnabled");
    p.subtitleLanguagePolicy =
        languagePolicyFromJson(JsonLenient::memberOrNull(json, "subtitleLanguagePolicy"));
    p.preferredSubtitleLanguage =
        optionalText(json, "preferredSubtitleLanguage").value_or(QStringLiteral("vi"));
    p.preferredSubtitleIsAutoGenerated =
        optionalBool(json, "preferredSubtitleIsAutoGenerated").value_or(false);
    p.subtitlesFormat = optionalText(json, "subtitlesFormat");
    p.includeAutoSubtitles = optionalBool(json, "includeAutoSubtitles");
    p.subtitleTrackFallback =
        subtitleTrackFallbackFromJson(JsonLenient::memberOrNull(json, "subtitleTrackFallback"));
    p.conversionFallback = conversionFallbackFromJson(JsonLenient::memberOrNull(json, "conversionFallback"));
    p.playbackTarget = playbackTargetFromJson(JsonLenient::memberOrNull(json, "playbackTarget"));
    p.embedThumbnail = optionalBool(json, "embedThumbnail");
    p.embedMetadata = optionalBool(json, "embedMetadata");
    p.embedChapters = optionalBool(json, "embedChapters");
    p.platformScope = optionalText(json, "platformScope");
    p.schemaVersion = int(optionalNumber(json, "schemaVersion").value_or(currentSchemaVersion));
    p.createdAt =
        parseDateTime(JsonLenient::memberOrNull(json, "createdAt")).value_or(QDateTime::currentDateTime());
    p.applyAudioInvariant();
    return p;
}

Json FormatPresetExtended::toJson() const {
    Json json = Json::object();
    json["id"] = toStdString(id);
    json["name"] = toStdString(name);
    json["isBuiltIn"] = isBuiltIn;
    json["maxResolution"] = maxResolution;
    json["videoCodec"] = toStdString(videoCodec);
    json["audioCodec"] = toStdString(audioCodec);
    json["containerFormat"] = toStdString(containerFormat);
    json["fpsPreference"] = toStdString(fpsPreference);
    json["audioOnly"] = audioOnly;
    json["audioBitrate"] = audioBitrate ? Json(*audioBitrate) : Json(nullptr);
    json["audioQualityIntent"] = nameJson(audioQualityIntent);
    json["fallbackBehavior"] = nameJson(fallbackBehavior);
    json["autoUseMkvForHighResolution"] = autoUseMkvForHighResolution;
    json["audioLanguagePolicy"] = nameJson(audioLanguagePolicy);
    json["preferredAudioLanguage"] = toStdString(preferredAudioLanguage);
    json["audioTrackFallback"] = nameJson(audioTrackFallback);
    json["saveLocation"] = korvel::toJson(saveLocation);
    json["saveToVault"] = saveToVault;
    json["subtitlesEnabled"] = subtitlesEnabled ? Json(*subtitlesEnabled) : Json(nullptr);
    json["subtitleLanguagePolicy"] = nameJson(subtitleLanguagePolicy);
    json["preferredSubtitleLanguage"] = toStdString(preferredSubtitleLanguage);
    json["preferredSubtitleIsAutoGenerated"] = preferredSubtitleIsAutoGenerated;
    json["subtitlesFormat"] = korvel::toJson(subtitlesFormat);
    json["includeAutoSubtitles"] = includeAutoSubtitles ? Json(*includeAutoSubtitles) : Json(nullptr);
    json["subtitleTrackFallback"] = nameJson(subtitleTrackFallback);
    json["conversionFallback"] = nameJson(conversionFallback);
    json["playbackTarget"] = playbackTarget ? nameJson(*playbackTarget) : Json(nullptr);
    json["embedThumbnail"] = embedThumbnail ? Json(*embedThumbnail) : Json(nullptr);
    json["embedMetadata"] = embedMetadata ? Json(*embedMetadata) : Json(nullptr);
    json["embedChapters"] = embedChapters ? Json(*embedChapters) : Json(nullptr);
    json["platformScope"] = korvel::toJson(platformScope);
    json["schemaVersion"] = schemaVersion;
    json["createdAt"] = toStdString(formatDateTime(createdAt));
    return json;
}

AudioQualityChoice FormatPresetExtended::audioQualityChoice() const {
    switch (audioQualityIntent) {
    case AudioQualityIntent::bestAvailable:
        return {AudioQualityIntent::bestAvailable, std::nullopt};
    case AudioQualityIntent::boundedAutomatic:
        return {AudioQualityIntent::boundedAutomatic, 128};
    case AudioQualityIntent::explicitBitrate:
        break;
    }
    return {AudioQualityIntent::explicitBitrate, audioBitrate};
}

FormatPresetExtended FormatPresetExtended::copyWithAudioQuality(const AudioQualityChoice& choice) const {
    return copyWithAudio(choice.intent, choice.bitrate);
}

FormatPresetExtended FormatPresetExtended::copyWithAudio(std::optional<AudioQualityIntent> intent,
                                                         std::optional<std::optional<int>> bitrate) const {
    FormatPresetExtended copy = *this;
    if (intent)
        copy.audioQualityIntent = *intent;
    else if (bitrate)
        copy.audioQualityIntent =
            *bitrate ? AudioQualityIntent::explicitBitrate : AudioQualityIntent::boundedAutomatic;
    if (bitrate && *bitrate)
        copy.audioBitrate = *bitrate;
    copy.applyAudioInvariant();
    return copy;
}

void FormatPresetExtended::applyAudioInvariant() {
    if (audioQualityIntent == AudioQualityIntent::boundedAutomatic)
        audioBitrate = 128;
    else if (audioQualityIntent == AudioQualityIntent::bestAvailable)
        audioBitrate = std::nullopt;
}

} // namespace korvel
