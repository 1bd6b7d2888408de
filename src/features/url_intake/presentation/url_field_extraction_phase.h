#pragma once

#include "features/download_list/domain/download_list_item.h"

#include <optional>

namespace korvel {

struct ExtractionState;

// The phase the URL field's extraction is in, none while it is idle.
std::optional<ExtractionProvisionalPhase> provisionalPhase(const ExtractionState& state);

} // namespace korvel
