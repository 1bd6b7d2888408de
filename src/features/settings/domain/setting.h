#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <type_traits>

namespace korvel {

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

// What a write does with a number outside [min, max]: the notifier ignores
// or clamps the change, the store clamps what it is given.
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
    int clamped(int value) const { return outside == Outside::clamp ? std::clamp(value, min, max) : value; }
};

// One setting, declared once: its preference key and how the value is kept
// there, how a backup treats it, the answer when the key holds nothing, the
// field of the settings state, whether a person can change it and how the
// notifier treats such a change. Reads as its key where a key is expected.
template <class T> struct Setting {
    QString key;
    SettingStorage storage = detail::SettingStorageOf<T>::value;
    // Carried by a settings backup.
    bool portable = false;
    T absent{};
    T SettingsState::*field = nullptr;
    // Written through the notifier; the others are only read (a restored
    // backup may still set them).
    bool writable = false;
    // Shown once the store has accepted it instead of at once, so a refusal
    // has nothing to take back.
    bool shownAfterWrite = false;
    // A change to the value the state already holds is no change at all.
    bool unchangedIgnored = false;
    SettingBounds bounds{};
    // The form to write of a value, or none when the value is not acceptable.
    std::optional<T> (*normalize)(const T&) = nullptr;
    // Logged with the value after an accepted write; nothing when null.
    const char* savedLog = nullptr;
    // How the value reads in that line; the default form of its type when null.
    QString (*describe)(const T&) = nullptr;

    operator const QString&() const { return key; }

    // The value to write for a requested change, or none when it is ignored.
    std::optional<T> admit(const T& value) const {
        if constexpr (std::is_same_v<T, int>) {
            const std::optional<int> inBounds = bounds.admit(value);
            if (!inBounds)
                return std::nullopt;
            return normalize ? normalize(*inBounds) : inBounds;
        } else {
            return normalize ? normalize(value) : std::optional<T>(value);
        }
    }
};

// A row of the settings key list, whatever the setting's type.
struct SettingRow {
    QString key;
    SettingStorage storage;
    bool portable;

    template <class T>
    SettingRow(const Setting<T>& setting)
        : key(setting.key)
        , storage(setting.storage)
        , portable(setting.portable) {}
};

} // namespace korvel
