#include "features/download_runtime/wiring/stored_run_settings.h"

#include "features/settings/domain/settings_store.h"

#include <algorithm>

namespace korvel {

namespace {

SettingsState storedSettingsOf(const std::weak_ptr<const SettingsStore>& store) {
    const auto held = store.lock();
    return held ? held->settings() : SettingsState{};
}

} // namespace

std::function<std::optional<QString>()> storedProxyAddress(std::weak_ptr<const SettingsStore> store) {
    return [store = std::move(store)] { return storedSettingsOf(store).proxyUrl; };
}

std::function<int()> storedSlotLimit(std::weak_ptr<const SettingsStore> store) {
    return [store = std::move(store)] { return std::clamp(storedSettingsOf(store).maxConcurrentDownloads, 1, 10); };
}

std::function<QString()> storedPostprocessorArgs(std::weak_ptr<const SettingsStore> store) {
    return [store = std::move(store)] { return storedSettingsOf(store).customPostprocessorArgs; };
}

} // namespace korvel
