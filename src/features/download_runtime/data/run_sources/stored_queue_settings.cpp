/*
 * Reads each queue setting through a fresh copy of the store's settings, so a changed value shows
 * at the next call and nothing is cached here.
 */
#include "features/download_runtime/data/run_sources/stored_queue_settings.h"

#include "features/download_runtime/data/run_sources/stored_settings_read.h"

namespace korvel {

StoredQueueSettings::StoredQueueSettings(std::weak_ptr<const SettingsStore> store)
    : m_store(std::move(store)) {}

bool StoredQueueSettings::autoStartDownloads() const {
    return storedSettingsOf(m_store).autoStartDownloads;
}

int StoredQueueSettings::maxConcurrentDownloads() const {
    return storedSettingsOf(m_store).maxConcurrentDownloads;
}

} // namespace korvel
