/*
 * Reads typed members out of JSON objects and throws JsonTypeError on a mismatch. The optional
 * readers share one lookup that treats absent and null alike; the required, fallback and check
 * functions are built on them, so the type rules live in one place.
 */
#include "core/network/json_fields.h"

#include "core/network/json_type_error.h"

namespace korvel::JsonFields {

namespace {
// The result points into `object` and is valid only as long as that object is unchanged.
const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw JsonTypeError(QStringLiteral("member \"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected)));
}
} // namespace

const Json& requireObject(const Json& value, const char* what)
{
    // Hands back the same reference, so the check can be wrapped around an argument, as objectList
    // does.
    if (!value.is_object())
        throw JsonTypeError(QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)));
    return value;
}

const Json& requireArray(const Json& value, const char* what)
{
    if (!value.is_array())
        throw JsonTypeError(QStringLiteral("%1 is not a JSON array").arg(QLatin1String(what)));
    return value;
}

std::optional<QString> optionalString(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a string");
    return jsonString(*value);
}

QString requiredString(const Json& object, const char* key)
{
    auto value = optionalString(object, key);
    // Absent, null and wrongly typed members all end in the same message.
    if (!value)
        wrongType(key, "a string");
    return *value;
}

QString stringOr(const Json& object, const char* key, const QString& fallback)
{
    // The fallback covers only an absent or null member; a number here still throws.
    return optionalString(object, key).value_or(fallback);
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

bool requiredBool(const Json& object, const char* key)
{
    const auto value = optionalBool(object, key);
    if (!value)
        wrongType(key, "a boolean");
    return *value;
}

std::optional<qint64> optionalInt(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    // Goes by the stored JSON type, not the value: 3 passes, 3.0 is a float and throws.
    if (!value->is_number_integer())
        wrongType(key, "an integer");
    return value->get<qint64>();
}

void checkString(const Json& object, const char* key, bool required)
{
    // The result is dropped on purpose; the call is made for its throw. With `required` false,
    // absent and null pass.
    if (required)
        requiredString(object, key);
    else
        optionalString(object, key);
}

void checkInt(const Json& object, const char* key)
{
    optionalInt(object, key);
}

} // namespace korvel::JsonFields
