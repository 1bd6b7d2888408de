#pragma once

#include "features/download_runtime/domain/runtime/download_queue_settings.h"

#include <memory>

namespace korvel {

class SettingsStore;

// The queue's settings as the settings store holds them at each read; once
// the store is gone, their defaults.
class StoredQueueSettings final : public DownloadQueueSettings {
public:
    explicit StoredQueueSettings(std::weak_ptr<const SettingsStore> store);

    bool autoStartDownloads() const override;
    int maxConcurrentDownloads() const override;

private:
    std::weak_ptr<const SettingsStore> m_store;
};

} // namespace korvel
