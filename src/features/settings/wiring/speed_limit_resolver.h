#pragma once

#include "features/settings/domain/settings_speed_limit.h"

namespace korvel {

class ProviderRef;
class ProviderContainer;

// The effective download speed limit now, in bytes per second, from the
// settings and the container's clock; none for unlimited.
std::optional<qint64> resolveSpeedLimitBytes(ProviderRef& ref);
std::optional<qint64> resolveSpeedLimitBytesFor(ProviderContainer& container);

} // namespace korvel
