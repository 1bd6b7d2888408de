#pragma once

#include "features/download_runtime/domain/runtime/run_settings.h"

#include <memory>

namespace korvel {

class SettingsStore;

// What a run reads of the user's settings, as the settings store holds them
// at each call; the defaults once the store is gone.
class StoredRunSettings final : public RunSettings {
public:
    explicit StoredRunSettings(std::weak_ptr<const SettingsStore> store);

    int slotLimit() const override;
    QString postprocessorArguments() const override;
    std::optional<QString> proxyAddress() const override;

private:
    std::weak_ptr<const SettingsStore> m_store;
};

} // namespace korvel
