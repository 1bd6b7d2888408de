#pragma once

#include "features/download_runtime/domain/runtime/download_start_plan_ports.h"

#include <memory>

namespace korvel {

class SettingsStore;

// The settings and the active preset the settings store holds at each read
// (a settings import refills the store).
class StoredPlanChoices final : public DownloadPlanChoices {
public:
    explicit StoredPlanChoices(std::shared_ptr<const SettingsStore> store);

    SettingsState settings() const override;
    std::optional<FormatPresetExtended> activePreset() const override;

private:
    std::shared_ptr<const SettingsStore> m_store;
};

} // namespace korvel
