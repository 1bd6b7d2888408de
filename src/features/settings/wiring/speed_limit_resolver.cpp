#include "features/settings/wiring/speed_limit_resolver.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

namespace korvel {

std::optional<qint64> resolveSpeedLimitBytes(ProviderRef& ref)
{
    return resolveSpeedLimitBytesAt(ref.read(settingsProvider).state(), ref.read(clockProvider));
}

std::optional<qint64> resolveSpeedLimitBytesFor(ProviderContainer& container)
{
    return resolveSpeedLimitBytesAt(container.read(settingsProvider).state(), container.read(clockProvider));
}

} // namespace korvel
