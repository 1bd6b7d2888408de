#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel::SourceExecutionOutbox {

// The notification document of an execution: anything but a JSON object,
// and an empty or missing text, reads as an empty document.
Json decode(const std::optional<QString>& text);
// A nested value that is not an object reads as an empty object.
Json nested(const Json& document, const char* key);
QString encode(const Json& document);

} // namespace korvel::SourceExecutionOutbox
