/*
 * Reads typed fields out of stored JSON and throws JsonFieldTypeError on a mismatch instead of
 * coercing. The required readers fetch through required(), which rejects a missing key, and the
 * optional ones through present(), which folds a missing key and null into a null pointer. Both
 * integer readers share integerValue, so they accept the same range.
 */
#include "features/downloads/domain/entities/json_read.h"

#include "features/downloads/domain/entities/domain_errors.h"

#include <limits>

namespace korvel::JsonRead {
namespace {
// Being noreturn, it lets the readers use the value straight after a failed check without a return
// of their own.
[[noreturn]] void typeError(const char* key, const char* expected)
{
    throw JsonFieldTypeError(QStringLiteral("Expected %1 for \"%2\"").arg(QLatin1String(expected), QLatin1String(key)));
}

// The pointer refers into json itself, so it is good only while that object lives unchanged.
const Json* present(const Json& json, const char* key)
{
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}
} // namespace

std::optional<qint64> integerValue(const Json& value)
{
    // Unsigned is tested first because is_number_integer is also true for unsigned values, and
    // 9223372036854775808 read as qint64 would turn negative. A real such as 3.0 matches neither
    // test and gives none.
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

void requireObject(const Json& json)
{
    if (!json.is_object())
        throw JsonFieldTypeError(QStringLiteral("Expected a JSON object"));
}

// A key holding null counts as present here, so requiredText on a null fails with "a text" and not
// with "a value". The reference points into json.
const Json& required(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end())
        typeError(key, "a value");
    return *it;
}

QString requiredText(const Json& json, const char* key)
{
    const Json& value = required(json, key);
    if (!value.is_string())
        typeError(key, "a text");
    return QString::fromStdString(value.get<std::string>());
}

qint64 requiredInteger(const Json& json, const char* key)
{
    const auto value = integerValue(required(json, key));
    if (!value)
        typeError(key, "an integer");
    return *value;
}

bool requiredBool(const Json& json, const char* key)
{
    const Json& value = required(json, key);
    if (!value.is_boolean())
        typeError(key, "a boolean");
    return value.get<bool>();
}

std::optional<QString> optionalText(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        typeError(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> optionalInteger(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    const auto result = integerValue(*value);
    // A number that is present but too large throws too; it is not passed off as absent.
    if (!result)
        typeError(key, "an integer");
    return result;
}

std::optional<bool> optionalBool(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        typeError(key, "a boolean");
    return value->get<bool>();
}

std::optional<double> optionalNumber(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    // Integers are accepted as well and widened to double, so 30 reads as 30.0.
    if (!value->is_number())
        typeError(key, "a number");
    return value->get<double>();
}

} // namespace korvel::JsonRead
