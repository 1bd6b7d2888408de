/*
 * Translates setting values to and from the value type of the preference store. Decoding looks at
 * the type actually held and answers none on a mismatch, which decodeSetting turns into the
 * setting's absent value. Encoding produces a form that decoding reads, or none where the key is
 * to be removed. Enums pass through the name readers, which the enum codec in the header calls.
 */
#include "features/settings/domain/setting_codec.h"

#include <limits>

namespace korvel {

// The unnamed second parameter only selects the overload by its type; its value is not used. An
// unknown theme name becomes system here, while the other readers pass on what their own parser
// answers.
std::optional<ThemeMode> fromStoredName(const QString& name, ThemeMode) {
    return themeModeFromString(name).value_or(ThemeMode::system);
}
std::optional<QualityPreference> fromStoredName(const QString& name, QualityPreference) {
    return qualityFromDbString(name);
}
std::optional<DownloadEngine> fromStoredName(const QString& name, DownloadEngine) {
    return downloadEngineFromString(name);
}
std::optional<VideoCodecPreference> fromStoredName(const QString& name, VideoCodecPreference) {
    return videoCodecFromDbString(name);
}
std::optional<AudioCodecPreference> fromStoredName(const QString& name, AudioCodecPreference) {
    return audioCodecFromDbString(name);
}
std::optional<ContainerFormatPreference> fromStoredName(const QString& name, ContainerFormatPreference) {
    return containerFormatFromDbString(name);
}
std::optional<FpsPreference> fromStoredName(const QString& name, FpsPreference) {
    return fpsFromDbString(name);
}
std::optional<DownloadFileType> fromStoredName(const QString& name, DownloadFileType) {
    return downloadFileTypeFromString(name);
}
std::optional<DownloadQualityIntent> fromStoredName(const QString& name, DownloadQualityIntent) {
    return downloadQualityIntentFromString(name);
}
std::optional<PostDownloadAction> fromStoredName(const QString& name, PostDownloadAction) {
    return postDownloadActionFromString(name);
}

std::optional<bool> SettingCodec<bool>::decode(const PreferenceValue& stored) {
    // The held type has to match exactly, so a stored number 1 is not read as true.
    const bool* value = std::get_if<bool>(&stored);
    return value ? std::optional(*value) : std::nullopt;
}
OptionalPreference SettingCodec<bool>::encode(bool value, SettingStorage) {
    return PreferenceValue(value);
}

std::optional<int> SettingCodec<int>::decode(const PreferenceValue& stored) {
    const qint64* value = std::get_if<qint64>(&stored);
    if (!value)
        return std::nullopt;
    // Clamped before the cast, which would otherwise change the value: 3000000000 reads as
    // 2147483647.
    return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
OptionalPreference SettingCodec<int>::encode(int value, SettingStorage) {
    // Widened because decode looks for a qint64 and nothing else.
    return PreferenceValue(qint64(value));
}

std::optional<QString> SettingCodec<QString>::decode(const PreferenceValue& stored) {
    const QString* value = std::get_if<QString>(&stored);
    return value ? std::optional(*value) : std::nullopt;
}
OptionalPreference SettingCodec<QString>::encode(const QString& value, SettingStorage) {
    return PreferenceValue(value);
}

// Both shapes are read whatever the setting's storage says. In a text, empty lines are skipped and
// give no entries.
std::optional<QStringList> SettingCodec<QStringList>::decode(const PreferenceValue& stored) {
    if (const QStringList* list = std::get_if<QStringList>(&stored))
        return *list;
    if (const QString* lines = std::get_if<QString>(&stored))
        return lines->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return std::nullopt;
}
OptionalPreference SettingCodec<QStringList>::encode(const QStringList& value, SettingStorage storage) {
    // With list storage an empty list is written as it is; only text storage removes the key for
    // one.
    if (storage != SettingStorage::text)
        return PreferenceValue(value);
    if (value.isEmpty())
        return std::nullopt;
    return PreferenceValue(value.join(QLatin1Char('\n')));
}

std::optional<PortableQualityTarget>
SettingCodec<PortableQualityTarget>::decode(const PreferenceValue& stored) {
    const QString* text = std::get_if<QString>(&stored);
    if (!text || text->isEmpty())
        return std::nullopt;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object())
        return std::nullopt;
    // An object that the target's reader rejects counts as unreadable, so a bad stored text leads
    // to the absent value instead of an exception in the caller.
    try {
        return PortableQualityTarget::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
OptionalPreference SettingCodec<PortableQualityTarget>::encode(const PortableQualityTarget& value,
                                                               SettingStorage) {
    return PreferenceValue(toQString(value.toJson().dump()));
}

} // namespace korvel
