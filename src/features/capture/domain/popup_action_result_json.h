#pragma once

#include "core/utils/json.h"
#include "features/url_intake/domain/popup_action_result.h"

#include <optional>

namespace korvel {

// The result as the popup channel carries it: "type", "operationId" and
// "sourceUrl" when set, then the fields of its kind.
Json popupActionResultToJson(const PopupActionResult& result);
// None unless the type is known, the operation id has 1 to 128 characters
// and the source URL is not empty; a field of the kind that is present with
// another type than text throws JsonFieldTypeError.
std::optional<PopupActionResult> popupActionResultFromJson(const Json& json);

} // namespace korvel
