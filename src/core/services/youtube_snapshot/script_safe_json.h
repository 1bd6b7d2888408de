#pragma once

#include "core/utils/json.h"

#include <QString>

namespace korvel {

// Compact JSON that can stand inside an HTML script element: "</" becomes
// "<\/", "<!--" becomes "\u003C!--", and the line separators U+2028 and
// U+2029 (line breaks to older script parsers) are written as escapes.
QString scriptSafeJson(const Json& value);

} // namespace korvel
