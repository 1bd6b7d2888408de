#include "features/settings/presentation/settings_proxy_snapshot.h"

#include "core/network/proxy_url.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

std::function<std::optional<QString>()> settingsProxySnapshot(std::weak_ptr<SettingsNotifier> settings)
{
    auto resolver = std::make_shared<ProxySnapshotResolver>(
        [settings] {
            const auto notifier = settings.lock();
            return notifier ? notifier->state().proxyList : QStringList();
        },
        [settings]() -> std::optional<QString> {
            const auto notifier = settings.lock();
            return notifier ? notifier->state().proxyUrl : std::nullopt;
        });
    return [resolver] { return (*resolver)(); };
}

} // namespace korvel
