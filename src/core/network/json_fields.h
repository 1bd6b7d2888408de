#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel::JsonFields {

// Strict readers: a member of another JSON type throws JsonTypeError.
// Absent and null count the same.
const Json& requireObject(const Json& value, const char* what);
QString requiredString(const Json& object, const char* key);
std::optional<QString> optionalString(const Json& object, const char* key);
QString stringOr(const Json& object, const char* key, const QString& fallback);
bool requiredBool(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
std::optional<qint64> optionalInt(const Json& object, const char* key);
// Reads and type-checks a member nobody uses afterwards.
void checkString(const Json& object, const char* key, bool required = false);
void checkInt(const Json& object, const char* key);

// An array whose every element must be an object, parsed in order.
template <class T, class F>
QList<T> objectList(const Json& array, F parse)
{
    QList<T> out;
    for (const Json& element : array)
        out.append(parse(requireObject(element, "list element")));
    return out;
}
const Json& requireArray(const Json& value, const char* what);

} // namespace korvel::JsonFields
