#pragma once

#include "core/providers/provider.h"

namespace korvel {

class AssistantDesk;

// The assistant's desk over the maker's backend.
extern const Provider<AssistantDesk> assistantDeskProvider;

} // namespace korvel
