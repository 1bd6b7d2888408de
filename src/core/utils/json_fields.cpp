#include "core/utils/json_fields.h"

#include <cmath>
#include <limits>

namespace korvel {

JsonFieldTypeError::JsonFieldTypeError(const QString& message, const QString& key)
    : std::invalid_argument(message.toStdString())
    , m_message(message)
    , m_key(key)
{
}

namespace {
// One converter per reader, shared by both families: none when the value has
// another type. The strict family throws on none, the lenient one returns it.
std::optional<QString> asText(const Json& value)
{
    return value.is_string() ? std::optional(jsonString(value)) : std::nullopt;
}

std::optional<bool> asBool(const Json& value)
{
    return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
}

std::optional<double> asNumber(const Json& value)
{
    return value.is_number() ? std::optional(value.get<double>()) : std::nullopt;
}

std::optional<qint64> asWholeNumber(const Json& value)
{
    if (value.is_number_integer())
        return JsonFields::integerValue(value);
    if (!value.is_number_float())
        return std::nullopt;
    const double number = std::trunc(value.get<double>());
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!std::isfinite(number) || std::fabs(number) >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(number);
}

std::optional<QStringList> asTextList(const Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList list;
    for (const Json& element : value) {
        if (!element.is_string())
            return std::nullopt;
        list.append(jsonString(element));
    }
    return list;
}

const Json* asObject(const Json& value) { return value.is_object() ? &value : nullptr; }
const Json* asArray(const Json& value) { return value.is_array() ? &value : nullptr; }

const Json& emptyArray()
{
    static const Json empty = Json::array();
    return empty;
}

const Json* memberOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}
} // namespace

namespace JsonFields {
namespace {
[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw JsonFieldTypeError(QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected)),
                             QLatin1String(key));
}

template <class Convert>
auto strictly(const Json& object, const char* key, const char* expected, Convert convert)
    -> decltype(convert(object))
{
    const Json* value = member(object, key);
    if (!value)
        return {};
    auto result = convert(*value);
    if (!result)
        wrongType(key, expected);
    return result;
}
} // namespace

const Json& requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw JsonFieldTypeError(QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)),
                                 QLatin1String(what));
    return value;
}

const Json& requireArray(const Json& value, const char* what)
{
    if (!value.is_array())
        throw JsonFieldTypeError(QStringLiteral("%1 is not a JSON array").arg(QLatin1String(what)),
                                 QLatin1String(what));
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
    const auto value = asText(required(object, key));
    if (!value)
        wrongType(key, "a text");
    return *value;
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
    const auto value = asBool(required(object, key));
    if (!value)
        wrongType(key, "a boolean");
    return *value;
}

const Json* member(const Json& object, const char* key) { return memberOf(requireObject(object), key); }

std::optional<QString> optionalText(const Json& object, const char* key)
{
    return strictly(object, key, "a text", asText);
}

QString textOr(const Json& object, const char* key, const QString& fallback)
{
    return optionalText(object, key).value_or(fallback);
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    return strictly(object, key, "a boolean", asBool);
}

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    return strictly(object, key, "an integer", integerValue);
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    return strictly(object, key, "a number", asNumber);
}

std::optional<qint64> optionalWholeNumber(const Json& object, const char* key)
{
    return strictly(object, key, "a number", asWholeNumber);
}

std::optional<QStringList> optionalTextList(const Json& object, const char* key)
{
    return strictly(object, key, "a list of texts", asTextList);
}

const Json* optionalObject(const Json& object, const char* key)
{
    return strictly(object, key, "an object", asObject);
}

const Json* optionalArray(const Json& object, const char* key) { return strictly(object, key, "a list", asArray); }

const Json& arrayOrEmpty(const Json& object, const char* key)
{
    const Json* value = optionalArray(object, key);
    return value ? *value : emptyArray();
}

void checkText(const Json& object, const char* key, bool required)
{
    if (required)
        requiredText(object, key);
    else
        optionalText(object, key);
}

void checkInteger(const Json& object, const char* key) { optionalInteger(object, key); }

} // namespace JsonFields

namespace JsonLenient {
namespace {
template <class Convert>
auto leniently(const Json& object, const char* key, Convert convert) -> decltype(convert(object))
{
    const Json* value = member(object, key);
    return value ? convert(*value) : decltype(convert(object)){};
}
} // namespace

const Json* member(const Json& object, const char* key)
{
    return object.is_object() ? memberOf(object, key) : nullptr;
}

const Json& memberOrNull(const Json& object, const char* key)
{
    static const Json null;
    const Json* value = member(object, key);
    return value ? *value : null;
}

std::optional<QString> optionalText(const Json& object, const char* key) { return leniently(object, key, asText); }

QString textOr(const Json& object, const char* key, const QString& fallback)
{
    return optionalText(object, key).value_or(fallback);
}

std::optional<bool> optionalBool(const Json& object, const char* key) { return leniently(object, key, asBool); }

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    return leniently(object, key, JsonFields::integerValue);
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    const auto number = leniently(object, key, asNumber);
    return number && std::isfinite(*number) ? number : std::nullopt;
}

std::optional<qint64> optionalWholeNumber(const Json& object, const char* key)
{
    return leniently(object, key, asWholeNumber);
}

std::optional<QString> nonEmptyText(const Json& object, const char* key)
{
    auto text = optionalText(object, key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

QString anyAsText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return {};
    return value->is_string() ? jsonString(*value) : toQString(value->dump());
}

std::optional<QStringList> optionalTextList(const Json& object, const char* key)
{
    return leniently(object, key, asTextList);
}

const Json* optionalObject(const Json& object, const char* key) { return leniently(object, key, asObject); }

const Json* optionalArray(const Json& object, const char* key) { return leniently(object, key, asArray); }

const Json& arrayOrEmpty(const Json& object, const char* key)
{
    const Json* value = optionalArray(object, key);
    return value ? *value : emptyArray();
}

} // namespace JsonLenient
} // namespace korvel
