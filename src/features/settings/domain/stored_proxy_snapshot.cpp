/*
 * Gives a ProxySnapshotResolver its proxy settings from the settings store through a weak pointer,
 * so the source does not keep the store alive. Each read takes the values held at that moment, so
 * an edited list needs no new source.
 */
#include "features/settings/domain/stored_proxy_snapshot.h"

#include "features/settings/domain/settings_store.h"

namespace korvel {
namespace {

// The proxy settings of the store while it is there; none after.
class StoredProxySettings final : public ProxySettings {
public:
    explicit StoredProxySettings(std::weak_ptr<const SettingsStore> store)
        : m_store(std::move(store)) {}
    QStringList rotationList() const override {
        // The locked pointer keeps the store alive while the list is copied out.
        const auto held = m_store.lock();
        return held ? held->settings().proxyList : QStringList();
    }
    std::optional<QString> proxyUrl() const override {
        const auto held = m_store.lock();
        return held ? held->settings().proxyUrl : std::nullopt;
    }

private:
    std::weak_ptr<const SettingsStore> m_store;
};

} // namespace

std::shared_ptr<ProxySource> storedProxySnapshot(std::weak_ptr<const SettingsStore> store) {
    return std::make_shared<ProxySnapshotResolver>(std::make_shared<StoredProxySettings>(std::move(store)));
}

} // namespace korvel
