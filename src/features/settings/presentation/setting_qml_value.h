/*
 * Turns a loosely typed QVariant into the exact type of a setting, with the branch picked at
 * compile time from T. An empty result means the value was refused; text is not parsed into a bool
 * or a number. Optional settings recurse into their inner type.
 */
#pragma once

#include "features/settings/domain/setting_codec.h"

#include <QVariant>
#include <cmath>
#include <limits>

namespace korvel {

namespace detail {
template <class T> inline constexpr bool isOptionalSetting = false;
template <class T> inline constexpr bool isOptionalSetting<std::optional<T>> = true;
} // namespace detail

// A value from QML as the type of a setting, or none when it is of another
// type. An enum takes exactly one of its stored names; an optional setting
// takes null or undefined as none.
template <class T> std::optional<T> settingFromQml(const QVariant& value) {
    const int type = value.metaType().id();
    if constexpr (std::is_same_v<T, bool>) {
        return type == QMetaType::Bool ? std::optional(value.toBool()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, int>) {
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Double)
            return std::nullopt;
        const double number = value.toDouble();
        // Whole doubles pass: 3.0 gives 3, while 2.5 is refused. NaN is unequal even to itself and
        // infinity is out of range, so the cast below cannot overflow.
        if (number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(number);
    } else if constexpr (std::is_same_v<T, QString>) {
        return type == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, QStringList>) {
        if (type == QMetaType::QStringList)
            return value.toStringList();
        if (type != QMetaType::QVariantList)
            return std::nullopt;
        QStringList texts;
        for (const QVariant& entry : value.toList()) {
            // One entry that is not text refuses the whole list.
            if (entry.metaType().id() != QMetaType::QString)
                return std::nullopt;
            texts.append(entry.toString());
        }
        return texts;
    } else if constexpr (std::is_enum_v<T>) {
        if (type != QMetaType::QString)
            return std::nullopt;
        const QString name = value.toString();
        const std::optional<T> named = SettingCodec<T>::decode(PreferenceValue(name));
        // The decoded value must spell back to the same text, or the name is refused.
        return named && toString(*named) == name ? named : std::nullopt;
    } else if constexpr (detail::isOptionalSetting<T>) {
        // The outer optional is filled and the inner one empty: a valid choice of none, unlike the
        // nullopt of a refusal.
        if (!value.isValid() || type == QMetaType::Nullptr)
            return T();
        std::optional<typename T::value_type> inner = settingFromQml<typename T::value_type>(value);
        return inner ? std::optional<T>(std::in_place, std::move(inner)) : std::nullopt;
    } else {
        return std::nullopt;
    }
}

} // namespace korvel
