#include "features/settings/presentation/settings_proxy_snapshot.h"

#include "features/settings/domain/stored_proxy_snapshot.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

std::shared_ptr<ProxySource> settingsProxySnapshot(std::weak_ptr<SettingsNotifier> settings)
{
    const auto notifier = settings.lock();
    return storedProxySnapshot(notifier ? notifier->store() : nullptr);
}

} // namespace korvel
