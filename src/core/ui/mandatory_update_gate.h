#pragma once

#include "core/network/backend_dtos.h"

#include <optional>

namespace korvel::MandatoryUpdateGate {

// The offer blocks the application: the installed version was read at
// start-up and the offer's update is available and mandatory.
bool blocks(bool installedVersionKnown, const std::optional<UpdateCheckResponse>& offer);
bool blocks(const std::optional<UpdateCheckResponse>& offer);

} // namespace korvel::MandatoryUpdateGate
