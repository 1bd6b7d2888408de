#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <qcorotask.h>
#include <type_traits>

namespace korvel {

class SettingsRepository;
struct SettingsState;

// How a setting's value is kept in the preference store.
enum class SettingStorage { boolean, integer, text, textList };

namespace detail {
template <class T> struct SettingStorageOf {
    static constexpr SettingStorage value = std::is_same_v<T, bool>          ? SettingStorage::boolean
                                            : std::is_integral_v<T>          ? SettingStorage::integer
                                            : std::is_same_v<T, QStringList> ? SettingStorage::textList
                                                                             : SettingStorage::text;
};
template <class T> struct SettingStorageOf<std::optional<T>> : SettingStorageOf<T> {};
} // namespace detail

// What the notifier does with a number outside [min, max].
struct SettingBounds {
    enum class Outside { accept, ignore, clamp };
    int min = 0;
    int max = 0;
    Outside outside = Outside::accept;

    // The value to write, or none when the change is ignored.
    std::optional<int> admit(int value) const {
        if (outside == Outside::accept || (value >= min && value <= max))
            return value;
        if (outside == Outside::ignore)
            return std::nullopt;
        return std::clamp(value, min, max);
    }
};

// One setting, declared once: its preference key, how a backup treats it,
// the getter's answer when the key holds nothing, the field of the settings
// state, the repository save, the bounds the notifier applies and the line it
// logs after an accepted write. Reads as its key where a key is expected.
template <class T> struct Setting {
    using Save = QCoro::Task<bool> (SettingsRepository::*)(T);
    static constexpr SettingStorage storage = detail::SettingStorageOf<T>::value;

    QString key;
    // Carried by a settings backup.
    bool portable = false;
    T absent{};
    T SettingsState::*field = nullptr;
    Save save = nullptr;
    SettingBounds bounds{};
    // Logged with the value after an accepted write; nothing when null.
    const char* savedLog = nullptr;
    // How the value reads in that line; the default form of its type when null.
    QString (*describe)(const T&) = nullptr;

    operator const QString&() const { return key; }
};

// A row of the settings key list, whatever the setting's type.
struct SettingRow {
    QString key;
    SettingStorage storage;
    bool portable;

    template <class T>
    SettingRow(const Setting<T>& setting)
        : key(setting.key)
        , storage(Setting<T>::storage)
        , portable(setting.portable) {}
};

} // namespace korvel
