/*
 * Reads the settings and the active preset's current configuration from the shared store at each
 * call; the store must not be null, as both reads dereference it.
 */
#include "features/download_runtime/data/run_sources/stored_plan_choices.h"

#include "features/settings/domain/settings_store.h"

namespace korvel {

StoredPlanChoices::StoredPlanChoices(std::shared_ptr<const SettingsStore> store)
    : m_store(std::move(store)) {}

SettingsState StoredPlanChoices::settings() const {
    return m_store->settings();
}

std::optional<FormatPresetExtended> StoredPlanChoices::activePreset() const {
    return m_store->activePreset().currentConfig;
}

} // namespace korvel
