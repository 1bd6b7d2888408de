#include "core/utils/json_fields.h"

#include <limits>

namespace korvel {

JsonFieldTypeError::JsonFieldTypeError(const QString& message)
    : std::invalid_argument(message.toStdString())
    , m_message(message)
{
}

namespace JsonFields {
namespace {
[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw JsonFieldTypeError(QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected)));
}

const Json* member(const Json& object, const char* key)
{
    requireObject(object);
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}
} // namespace

const Json& requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw JsonFieldTypeError(QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)));
    return value;
}

const Json& requireArray(const Json& value, const char* what)
{
    if (!value.is_array())
        throw JsonFieldTypeError(QStringLiteral("%1 is not a JSON array").arg(QLatin1String(what)));
    return value;
}

std::optional<qint64> integerValue(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

const Json& required(const Json& object, const char* key)
{
    requireObject(object);
    const auto it = object.find(key);
    if (it == object.end())
        wrongType(key, "present");
    return *it;
}

QString requiredText(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (!value.is_string())
        wrongType(key, "a text");
    return jsonString(value);
}

qint64 requiredInteger(const Json& object, const char* key)
{
    const auto value = integerValue(required(object, key));
    if (!value)
        wrongType(key, "an integer");
    return *value;
}

bool requiredBool(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (!value.is_boolean())
        wrongType(key, "a boolean");
    return value.get<bool>();
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return jsonString(*value);
}

QString textOr(const Json& object, const char* key, const QString& fallback)
{
    return optionalText(object, key).value_or(fallback);
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key, "a boolean");
    return value->get<bool>();
}

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto result = integerValue(*value);
    if (!result)
        wrongType(key, "an integer");
    return result;
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        wrongType(key, "a number");
    return value->get<double>();
}

std::optional<QStringList> optionalTextList(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        wrongType(key, "a list");
    QStringList list;
    for (const Json& element : *value) {
        if (!element.is_string())
            wrongType(key, "a list of texts");
        list.append(jsonString(element));
    }
    return list;
}

void checkText(const Json& object, const char* key, bool required)
{
    if (required)
        requiredText(object, key);
    else
        optionalText(object, key);
}

void checkInteger(const Json& object, const char* key)
{
    optionalInteger(object, key);
}

} // namespace JsonFields
} // namespace korvel
