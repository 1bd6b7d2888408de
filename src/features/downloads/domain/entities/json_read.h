#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel::JsonRead {

// Strict readers of stored JSON: a value of the wrong type throws JsonFieldTypeError.
// The optional readers treat a missing key and null alike.
void requireObject(const Json& json);
const Json& required(const Json& json, const char* key);
QString requiredText(const Json& json, const char* key);
qint64 requiredInteger(const Json& json, const char* key);
bool requiredBool(const Json& json, const char* key);
std::optional<QString> optionalText(const Json& json, const char* key);
std::optional<qint64> optionalInteger(const Json& json, const char* key);
std::optional<bool> optionalBool(const Json& json, const char* key);
std::optional<double> optionalNumber(const Json& json, const char* key);

// A JSON integer that fits a signed 64-bit value; none for anything else.
std::optional<qint64> integerValue(const Json& value);

} // namespace korvel::JsonRead
