#pragma once

#include "core/storage/preferences/preference_value.h"
#include "features/media_types/domain/download_targets.h"
#include "features/media_types/domain/media_preferences.h"
#include "features/settings/domain/setting.h"

namespace korvel {

// The value of an enum kept by its name; the readers fall back as each
// enum's own does, so an unknown name reads as that fallback.
std::optional<ThemeMode> fromStoredName(const QString& name, ThemeMode);
std::optional<QualityPreference> fromStoredName(const QString& name, QualityPreference);
std::optional<DownloadEngine> fromStoredName(const QString& name, DownloadEngine);
std::optional<VideoCodecPreference> fromStoredName(const QString& name, VideoCodecPreference);
std::optional<AudioCodecPreference> fromStoredName(const QString& name, AudioCodecPreference);
std::optional<ContainerFormatPreference> fromStoredName(const QString& name, ContainerFormatPreference);
std::optional<FpsPreference> fromStoredName(const QString& name, FpsPreference);
std::optional<DownloadFileType> fromStoredName(const QString& name, DownloadFileType);
std::optional<DownloadQualityIntent> fromStoredName(const QString& name, DownloadQualityIntent);
std::optional<PostDownloadAction> fromStoredName(const QString& name, PostDownloadAction);

// How the values of one type read from and write to the preference store:
// decode answers none for a value it cannot read, encode answers none to
// remove the key.
template <class T> struct SettingCodec;

template <> struct SettingCodec<bool> {
    static std::optional<bool> decode(const PreferenceValue& stored);
    static OptionalPreference encode(bool value, SettingStorage storage);
};

template <> struct SettingCodec<int> {
    // Stored numbers beyond an int read as its nearest end.
    static std::optional<int> decode(const PreferenceValue& stored);
    static OptionalPreference encode(int value, SettingStorage storage);
};

template <> struct SettingCodec<QString> {
    static std::optional<QString> decode(const PreferenceValue& stored);
    static OptionalPreference encode(const QString& value, SettingStorage storage);
};

// A list kept as one text holds one entry a line; an empty one removes the key.
template <> struct SettingCodec<QStringList> {
    static std::optional<QStringList> decode(const PreferenceValue& stored);
    static OptionalPreference encode(const QStringList& value, SettingStorage storage);
};

// Kept as the text of its JSON object.
template <> struct SettingCodec<PortableQualityTarget> {
    static std::optional<PortableQualityTarget> decode(const PreferenceValue& stored);
    static OptionalPreference encode(const PortableQualityTarget& value, SettingStorage storage);
};

template <class T>
requires std::is_enum_v<T>
struct SettingCodec<T> {
    static std::optional<T> decode(const PreferenceValue& stored) {
        const QString* name = std::get_if<QString>(&stored);
        return name ? fromStoredName(*name, T{}) : std::nullopt;
    }
    static OptionalPreference encode(T value, SettingStorage) { return PreferenceValue(toString(value)); }
};

// None, and an empty text, remove the key.
template <class T> struct SettingCodec<std::optional<T>> {
    static std::optional<std::optional<T>> decode(const PreferenceValue& stored) {
        std::optional<T> value = SettingCodec<T>::decode(stored);
        if (!value)
            return std::nullopt;
        return std::optional<std::optional<T>>(std::move(value));
    }
    static OptionalPreference encode(const std::optional<T>& value, SettingStorage storage) {
        if (!value)
            return std::nullopt;
        if constexpr (std::is_same_v<T, QString>)
            if (value->isEmpty())
                return std::nullopt;
        return SettingCodec<T>::encode(*value, storage);
    }
};

// The setting's value from what its key holds: its absent value when the key
// holds nothing or nothing readable.
template <class T> T decodeSetting(const Setting<T>& setting, const OptionalPreference& stored) {
    if (!stored)
        return setting.absent;
    return SettingCodec<T>::decode(*stored).value_or(setting.absent);
}

// What the key is to hold for a value (none removes it), clamped where the
// setting clamps.
template <class T> OptionalPreference encodeSetting(const Setting<T>& setting, const T& value) {
    if constexpr (std::is_same_v<T, int>)
        return SettingCodec<int>::encode(setting.bounds.clamped(value), setting.storage);
    else
        return SettingCodec<T>::encode(value, setting.storage);
}

} // namespace korvel
