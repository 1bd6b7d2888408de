#include "core/storage/preferences/preference_value.h"

namespace korvel {

PreferenceTypeException::PreferenceTypeException(const QString& key, const QString& expected)
    : m_key(key)
    , m_what((QStringLiteral("Preference \"") + key + QStringLiteral("\" is not a ") + expected).toStdString())
{
}

Json preferenceToJson(const PreferenceValue& value)
{
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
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

QString preferenceTypeName(const PreferenceValue& value)
{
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
