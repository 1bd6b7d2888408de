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
    explicit JsonFieldTypeError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The one set of strict JSON member readers. A member of another JSON type
// throws JsonFieldTypeError naming the key; absent and null count the same for
// the optional readers. Reading a member of something that is not an object
// throws as well.
namespace JsonFields {

const Json& requireObject(const Json& value, const char* what = "the value");
const Json& requireArray(const Json& value, const char* what = "the value");

// The member as it stands (null included); throws when the key is absent.
const Json& required(const Json& object, const char* key);
QString requiredText(const Json& object, const char* key);
qint64 requiredInteger(const Json& object, const char* key);
bool requiredBool(const Json& object, const char* key);

std::optional<QString> optionalText(const Json& object, const char* key);
QString textOr(const Json& object, const char* key, const QString& fallback);
std::optional<bool> optionalBool(const Json& object, const char* key);
// Integers only; an unsigned value beyond qint64 is no integer here.
std::optional<qint64> optionalInteger(const Json& object, const char* key);
// Any JSON number.
std::optional<double> optionalNumber(const Json& object, const char* key);
std::optional<QStringList> optionalTextList(const Json& object, const char* key);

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
} // namespace korvel
