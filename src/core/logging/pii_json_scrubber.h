#pragma once

#include "core/utils/json.h"

#include <QString>

namespace korvel {

// Whether a key names a credential, compared in lower case with everything
// but a-z and 0-9 removed: "Set-Cookie", "api_key" and "X-Auth-Token" are.
bool isSensitiveKey(const QString& key);

// A JSON value with every text scrubbed; numbers, booleans and null stay.
Json scrubJsonValue(const Json& value);
// An object whose values under sensitive keys become "[REDACTED]" (null
// stays null) and whose other values are scrubbed; keys stay.
Json scrubMap(const Json& map);

// The JSON text with its values scrubbed, written back compact; a text that
// is not JSON is scrubbed as a whole.
QString scrubStructuredJson(const QString& text);

} // namespace korvel
