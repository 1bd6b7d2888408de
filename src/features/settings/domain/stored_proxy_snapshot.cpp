#include "features/settings/domain/stored_proxy_snapshot.h"

#include "core/network/proxy_url.h"
#include "features/settings/domain/settings_store.h"

namespace korvel {

std::function<std::optional<QString>()> storedProxySnapshot(std::weak_ptr<const SettingsStore> store) {
    auto resolver = std::make_shared<ProxySnapshotResolver>(
        [store] {
            const auto held = store.lock();
            return held ? held->settings().proxyList : QStringList();
        },
        [store]() -> std::optional<QString> {
            const auto held = store.lock();
            return held ? held->settings().proxyUrl : std::nullopt;
        });
    return [resolver] { return (*resolver)(); };
}

} // namespace korvel
