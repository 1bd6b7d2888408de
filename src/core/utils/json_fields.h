#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace korvel {

// A JSON value had another type than the format requires. It is an
// invalid_argument so callers that reject bad input in general catch it too.
class JsonFieldTypeError : public std::invalid_argument {
public:
    JsonFieldTypeError(const QString& message, const QString& key = {});
    const QString& message() const { return m_message; }
    // The member (or what the value was read as) that had the wrong type, so a
    // caller can restate the fault in its own format's words.
    const QString& key() const { return m_key; }

private:
    QString m_message;
    QString m_key;
};

// How a strict optional reader takes a null member: most formats write null
// for "not set", a few require a member that is present to have its type.
enum class JsonNull { absent, wrongType };

// The strict JSON member readers, for formats whose types are fixed (what this
// system stores, answers typed by their schema). A member of another JSON type
// throws JsonFieldTypeError naming the key; absent and null count the same for
// the optional readers unless told otherwise. Reading a member of something
// that is not an object throws as well.
namespace JsonFields {

const Json& requireObject(const Json& value, const QString& what = QStringLiteral("the value"));
const Json& requireArray(const Json& value, const QString& what = QStringLiteral("the value"));

// The member as it stands (null included); throws when the key is absent.
const Json& required(const Json& object, const char* key);
QString requiredText(const Json& object, const char* key);
qint64 requiredInteger(const Json& object, const char* key);
bool requiredBool(const Json& object, const char* key);

// A value already taken out of its document, read as one type; `what` names
// it in the error (a key, or a path the format uses).
QString text(const Json& value, const QString& what);
qint64 integer(const Json& value, const QString& what);
double number(const Json& value, const QString& what);
bool boolean(const Json& value, const QString& what);
QStringList textList(const Json& value, const QString& what);

// The member of any type; none when absent or null.
const Json* member(const Json& object, const char* key);
// The member as it stands, null included; none only when absent.
const Json* present(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key, JsonNull null = JsonNull::absent);
QString textOr(const Json& object, const char* key, const QString& fallback = {});
std::optional<bool> optionalBool(const Json& object, const char* key, JsonNull null = JsonNull::absent);
// Integers only; an unsigned value beyond qint64 is no integer here.
std::optional<qint64> optionalInteger(const Json& object, const char* key, JsonNull null = JsonNull::absent);
// Any JSON number.
std::optional<double> optionalNumber(const Json& object, const char* key, JsonNull null = JsonNull::absent);
// Any JSON number as a whole one, a real cut toward zero, for formats that
// write counts either way; a value beyond qint64 is none.
std::optional<qint64> optionalWholeNumber(const Json& object, const char* key, JsonNull null = JsonNull::absent);
std::optional<QStringList> optionalTextList(const Json& object, const char* key,
                                            JsonNull null = JsonNull::absent);
const Json* optionalObject(const Json& object, const char* key, JsonNull null = JsonNull::absent);
const Json* optionalArray(const Json& object, const char* key, JsonNull null = JsonNull::absent);
// The array member, an empty array when absent or null.
const Json& arrayOrEmpty(const Json& object, const char* key);

// Reads and type-checks a member nobody uses afterwards.
void checkText(const Json& object, const char* key, bool required = false);
void checkInteger(const Json& object, const char* key);

// A JSON integer that fits a signed 64-bit value; none for anything else.
std::optional<qint64> integerValue(const Json& value);

// An array whose every element must be an object, parsed in order.
template <class T, class F>
QList<T> objectList(const Json& array, F parse)
{
    QList<T> out;
    for (const Json& element : requireArray(array, "the list"))
        out.append(parse(requireObject(element, "a list element")));
    return out;
}

} // namespace JsonFields

// The lenient readers, for outside data whose formats are loose (tool output,
// backend answers, browser envelopes): a member of another type counts as
// absent, as does any member of something that is not an object. They never
// throw.
namespace JsonLenient {

const Json* member(const Json& object, const char* key);
// The member, or null when absent: for readers that take any value.
const Json& memberOrNull(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);
QString textOr(const Json& object, const char* key, const QString& fallback = {});
std::optional<bool> optionalBool(const Json& object, const char* key);
// A boolean member that is true; anything else is false.
bool isTrue(const Json& object, const char* key);
std::optional<qint64> optionalInteger(const Json& object, const char* key);
// Finite numbers only, so a value built in code cannot smuggle in NaN.
std::optional<double> optionalNumber(const Json& object, const char* key);
std::optional<qint64> optionalWholeNumber(const Json& object, const char* key);
// A text that is not empty.
std::optional<QString> nonEmptyText(const Json& object, const char* key);
// Any member as text, for stored values older writers gave another type: a
// text as it stands, anything else as its JSON; empty when absent or null.
QString anyAsText(const Json& object, const char* key);
// A list with any element that is no text counts as absent.
std::optional<QStringList> optionalTextList(const Json& object, const char* key);
const Json* optionalObject(const Json& object, const char* key);
const Json* optionalArray(const Json& object, const char* key);
const Json& arrayOrEmpty(const Json& object, const char* key);

// The object elements of an array parsed in order; other elements are
// skipped, and anything but an array has none.
template <class T, class F>
QList<T> objectList(const Json& array, F parse)
{
    QList<T> out;
    if (!array.is_array())
        return out;
    for (const Json& element : array) {
        if (element.is_object())
            out.append(parse(element));
    }
    return out;
}

} // namespace JsonLenient
} // namespace korvel
