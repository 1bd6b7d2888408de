/*
 * Answers a run's questions from the settings store and the quality fallback preference afresh at
 * each call, so a run under way sees changes.
 */
#include "features/download_runtime/data/run_sources/stored_run_settings.h"

#include "features/download_runtime/data/run_sources/stored_settings_read.h"

#include <algorithm>

namespace korvel {

StoredRunSettings::StoredRunSettings(std::weak_ptr<const SettingsStore> store,
                                     CurrentValue<bool> qualityFallback)
    : m_store(std::move(store))
    , m_qualityFallback(qualityFallback) {}

int StoredRunSettings::slotLimit() const {
    // Keeps the limit between 1 and 10 whatever was stored: 0 gives 1, 50 gives 10.
    return std::clamp(storedSettingsOf(m_store).maxConcurrentDownloads, 1, 10);
}

QString StoredRunSettings::postprocessorArguments() const {
    return storedSettingsOf(m_store).customPostprocessorArgs;
}

std::optional<QString> StoredRunSettings::proxyAddress() const {
    return storedSettingsOf(m_store).proxyUrl;
}

bool StoredRunSettings::qualityFallbackEnabled() const {
    return *m_qualityFallback();
}

} // namespace korvel
