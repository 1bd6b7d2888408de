/*
 * Converts preferences between JSON and the typed variant, and names their types for error texts.
 * The two conversions and preferenceTypeName cover the same five alternatives, so a new
 * alternative must be added to all three.
 */
#include "core/storage/preferences/preference_value.h"

namespace korvel {

PreferenceTypeException::PreferenceTypeException(const QString& key, const QString& expected)
    : m_key(key)
    , m_what(
          (QStringLiteral("Preference \"") + key + QStringLiteral("\" is not a ") + expected).toStdString()) {
}

std::optional<PreferenceValue> preferenceFromJson(const Json& value) {
    if (value.is_boolean())
        return PreferenceValue(value.get<bool>());
    if (value.is_number_integer()) {
        // is_number_integer also accepts unsigned numbers. One above 9223372036854775807 doesn't
        // fit a qint64 and would turn negative in the conversion, so it gives none.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return PreferenceValue(value.get<qint64>());
    }
    if (value.is_number_float())
        return PreferenceValue(value.get<double>());
    if (value.is_string())
        return PreferenceValue(toQString(value.get<std::string>()));
    if (value.is_array()) {
        QStringList list;
        for (const Json& element : value) {
            // A single element that isn't a text rejects the whole list; an empty array gives an
            // empty list.
            if (!element.is_string())
                return std::nullopt;
            list.append(toQString(element.get<std::string>()));
        }
        return PreferenceValue(list);
    }
    return std::nullopt;
}

Json preferenceToJson(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            // Only texts need converting; bool, qint64 and double go to Json as they are, which
            // keeps integers and reals apart.
            if constexpr (std::is_same_v<T, QString>)
                return toStdString(v);
            else if constexpr (std::is_same_v<T, QStringList>) {
                Json list = Json::array();
                for (const QString& s : v)
                    list.push_back(toStdString(s));
                return list;
            } else
                return v;
        },
        value);
}

QString preferenceTypeName(const PreferenceValue& value) {
    // The cases follow the order of the alternatives in PreferenceValue, so reordering the variant
    // means reordering these names.
    switch (value.index()) {
    case 0:
        return QStringLiteral("bool");
    case 1:
        return QStringLiteral("int");
    case 2:
        return QStringLiteral("double");
    case 3:
        return QStringLiteral("String");
    default:
        return QStringLiteral("List<String>");
    }
}

} // namespace korvel
