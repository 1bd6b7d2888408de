/*
 * Reads typed values out of JSON documents through a strict and a lenient family of readers that
 * share one set of converters. A converter answers none, or nullptr, when the value has another
 * type; the strict family turns that into a JsonFieldTypeError naming the key, the lenient one
 * hands it on. Named readers run through asStrictly, strictly or leniently, which find the value
 * and apply the converter. Returned pointers and references lead into the caller's document or to
 * a shared static value, so the document must outlive them.
 */
#include "core/utils/json_fields.h"

#include <cmath>
#include <limits>

namespace korvel {

// The message is kept twice: as std::string in the base, so that what() works for handlers that
// know only std::exception, and as QString for message().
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
    // Integers skip the double below, which would lose digits beyond 2^53: 9007199254740993 stays
    // exact this way.
    if (value.is_number_integer())
        return JsonFields::integerValue(value);
    if (!value.is_number_float())
        return std::nullopt;
    // The cut is toward zero: 3.9 gives 3 and -3.9 gives -3.
    const double number = std::trunc(value.get<double>());
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!std::isfinite(number) || std::fabs(number) >= 9223372036854775808.0)
        return std::nullopt;
    // The range check has to come before this cast, because converting a double that does not fit
    // qint64 is undefined behaviour.
    return qint64(number);
}

// All or nothing: ["a", 1] gives none rather than a shortened list, while [] gives an empty list,
// which is not the same as none.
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

// These answer with the address of the value itself, nothing is copied. A nullptr tests false just
// as an empty optional does, so the templates below take either kind of converter.
const Json* asObject(const Json& value) { return value.is_object() ? &value : nullptr; }
const Json* asArray(const Json& value) { return value.is_array() ? &value : nullptr; }

const Json& emptyArray()
{
    // Static, because the callers return a reference to it that has to outlive the call.
    static const Json empty = Json::array();
    return empty;
}

// Folds a null member into an absent one. What happens to a value that is no object is settled by
// the two member functions before they call this.
const Json* memberOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}
} // namespace

namespace JsonFields {
namespace {
[[noreturn]] void wrongType(const QString& what, const char* expected)
{
    // Both texts go into a single arg call, so a "%2" inside the name is not taken for a
    // placeholder. For "width" and "an integer" the message reads: "width" is not an integer.
    throw JsonFieldTypeError(QStringLiteral("\"%1\" is not %2").arg(what, QLatin1String(expected)), what);
}

// For a value already taken out of its document. Null gets no special treatment here: the
// converters refuse it, so it throws like any other wrong type.
template <class Convert>
auto asStrictly(const Json& value, const QString& what, const char* expected, Convert convert)
{
    auto result = convert(value);
    if (!result)
        wrongType(what, expected);
    return *result;
}

// The return type is the converter's own, an optional or a pointer; the call inside decltype is
// never run.
template <class Convert>
auto strictly(const Json& object, const char* key, JsonNull null, const char* expected, Convert convert)
    -> decltype(convert(object))
{
    // This choice decides the fate of null. For {"a": null}, member yields nothing and the reader
    // returns none; present yields the null itself, which the converter refuses, so the reader
    // throws.
    const Json* value = null == JsonNull::absent ? member(object, key) : present(object, key);
    if (!value)
        return {};
    auto result = convert(*value);
    if (!result)
        wrongType(QLatin1String(key), expected);
    return result;
}
} // namespace

const Json& requireObject(const Json& value, const QString& what)
{
    if (!value.is_object())
        throw JsonFieldTypeError(QStringLiteral("%1 is not a JSON object").arg(what), what);
    return value;
}

const Json& requireArray(const Json& value, const QString& what)
{
    if (!value.is_array())
        throw JsonFieldTypeError(QStringLiteral("%1 is not a JSON array").arg(what), what);
    return value;
}

std::optional<qint64> integerValue(const Json& value)
{
    // The unsigned case must be asked first, since is_number_integer is true for unsigned values
    // as well. Without the range check 9223372036854775808 would wrap to a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    // Reals end up here even when they are whole: 5.0 is none, whereas asWholeNumber gives 5 for
    // it.
    return std::nullopt;
}

QString text(const Json& value, const QString& what) { return asStrictly(value, what, "a text", asText); }

qint64 integer(const Json& value, const QString& what) { return asStrictly(value, what, "an integer", integerValue); }

double number(const Json& value, const QString& what) { return asStrictly(value, what, "a number", asNumber); }

bool boolean(const Json& value, const QString& what) { return asStrictly(value, what, "a boolean", asBool); }

QStringList textList(const Json& value, const QString& what)
{
    return asStrictly(value, what, "a list of texts", asTextList);
}

// A null member passes, as only an absent key is refused. The typed readers built on this one
// still throw for null, because their converter does not accept it.
const Json& required(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        wrongType(QLatin1String(key), "present");
    return *value;
}

QString requiredText(const Json& object, const char* key) { return text(required(object, key), QLatin1String(key)); }

qint64 requiredInteger(const Json& object, const char* key)
{
    return integer(required(object, key), QLatin1String(key));
}

bool requiredBool(const Json& object, const char* key) { return boolean(required(object, key), QLatin1String(key)); }

// The object check runs first, so a wrong container throws instead of looking like a missing key.
const Json* member(const Json& object, const char* key) { return memberOf(requireObject(object), key); }

const Json* present(const Json& object, const char* key)
{
    const auto it = requireObject(object).find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> optionalText(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "a text", asText);
}

// The fallback stands in for an absent or null member only. An empty text is returned as it is,
// and another type throws.
QString textOr(const Json& object, const char* key, const QString& fallback)
{
    return optionalText(object, key).value_or(fallback);
}

std::optional<bool> optionalBool(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "a boolean", asBool);
}

std::optional<qint64> optionalInteger(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "an integer", integerValue);
}

std::optional<double> optionalNumber(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "a number", asNumber);
}

// Accepts reals where optionalInteger does not: 2.7 is read as 2 here but throws there.
std::optional<qint64> optionalWholeNumber(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "a number", asWholeNumber);
}

std::optional<QStringList> optionalTextList(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "a list of texts", asTextList);
}

const Json* optionalObject(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "an object", asObject);
}

const Json* optionalArray(const Json& object, const char* key, JsonNull null)
{
    return strictly(object, key, null, "a list", asArray);
}

// The result is either the member inside the document or the shared empty array, so it can be
// looped over without a check.
const Json& arrayOrEmpty(const Json& object, const char* key)
{
    const Json* value = optionalArray(object, key);
    return value ? *value : emptyArray();
}

// The readers' results are dropped on purpose; the call matters for the exception it may throw.
// Without `required`, an absent or null member passes.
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
// Absent, null and wrongly typed members all come out as the same empty result, so a caller cannot
// tell them apart.
template <class Convert>
auto leniently(const Json& object, const char* key, Convert convert) -> decltype(convert(object))
{
    const Json* value = member(object, key);
    return value ? convert(*value) : decltype(convert(object)){};
}
} // namespace

// The type check replaces the strict family's throw: a lookup in an array or a text simply finds
// nothing.
const Json* member(const Json& object, const char* key)
{
    return object.is_object() ? memberOf(object, key) : nullptr;
}

const Json& memberOrNull(const Json& object, const char* key)
{
    // A default-constructed Json is null. Being static, it can be returned by reference.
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

bool isTrue(const Json& object, const char* key) { return optionalBool(object, key).value_or(false); }

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    return leniently(object, key, JsonFields::integerValue);
}

// The finite check comes after the conversion, so an infinite or NaN value ends as none, like a
// missing one.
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
    // Texts are taken directly because dump would put quotes around them: "abc" gives abc, 12
    // gives 12 and [1,2] gives [1,2].
    return value->is_string() ? jsonString(*value) : toQString(value->dump());
}

std::optional<QStringList> optionalTextList(const Json& object, const char* key)
{
    return leniently(object, key, asTextList);
}

const Json* optionalObject(const Json& object, const char* key) { return leniently(object, key, asObject); }

const Json* optionalArray(const Json& object, const char* key) { return leniently(object, key, asArray); }

// Unlike its strict namesake, a member of another type also gives the shared empty array.
const Json& arrayOrEmpty(const Json& object, const char* key)
{
    const Json* value = optionalArray(object, key);
    return value ? *value : emptyArray();
}

} // namespace JsonLenient
} // namespace korvel
