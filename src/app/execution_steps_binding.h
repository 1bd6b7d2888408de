#pragma once

#include "core/providers/provider.h"

#include <functional>

namespace korvel {

class HomeScreenState;

// The preparation steps of durable executions are those of the home
// screen's playlist execution coordinator; reading them before the home
// screen has made that coordinator throws.
ProviderOverride executionStepsOverride(std::function<HomeScreenState*()> home);

} // namespace korvel
