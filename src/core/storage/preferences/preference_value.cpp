#include "core/storage/preferences/preference_value.h"

namespace korvel {

PreferenceTypeException::PreferenceTypeException(const QString& key, const QString& expected)
    : m_key(key)
    , m_what((QStringLiteral("Preference \"") + key + QStringLiteral("\" is not a ") + expected).toStdString())
{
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
