#pragma once

#include "core/providers/current_value.h"
#include "features/download_runtime/domain/runtime/run_settings.h"

#include <memory>

namespace korvel {

class SettingsStore;

// What a run reads of the user's settings, as the settings store holds them
// at each call (the defaults once the store is gone), and the quality
// fallback switch as its preference holds it now.
class StoredRunSettings final : public RunSettings {
public:
    StoredRunSettings(std::weak_ptr<const SettingsStore> store, CurrentValue<bool> qualityFallback);

    int slotLimit() const override;
    QString postprocessorArguments() const override;
    std::optional<QString> proxyAddress() const override;
    bool qualityFallbackEnabled() const override;

private:
    std::weak_ptr<const SettingsStore> m_store;
    CurrentValue<bool> m_qualityFallback;
};

} // namespace korvel
