#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace korvel {

// One stored value: bool, int, double, text or list of texts.
using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList>;
using OptionalPreference = std::optional<PreferenceValue>;

// A typed read of a key that holds a value of another type.
class PreferenceTypeException final : public std::exception {
public:
    PreferenceTypeException(const QString& key, const QString& expected);
    const QString& key() const { return m_key; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_key;
    std::string m_what;
};

// A JSON value that a preference can hold; none for objects, null and
// arrays with anything but texts.
std::optional<PreferenceValue> preferenceFromJson(const Json& value);
// The value as JSON: a boolean, an integer, a real, a text or an array of texts.
Json preferenceToJson(const PreferenceValue& value);

// "bool", "int", "double", "String" or "List<String>".
QString preferenceTypeName(const PreferenceValue& value);

} // namespace korvel
