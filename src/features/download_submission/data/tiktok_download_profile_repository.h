#pragma once

#include "features/download_submission/domain/tiktok_download_profile_ports.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The remembered TikTok outputs in the preference store; without a store
// it reads the defaults and keeps nothing.
class TikTokDownloadProfileRepository final : public TikTokDownloadProfileStore {
public:
    static inline const QString kKey = QStringLiteral("settings_tiktok_download_profile_v2");

    explicit TikTokDownloadProfileRepository(std::shared_ptr<PreferenceStore> store);

    TikTokDownloadOptions load() const override;
    QCoro::Task<> save(TikTokDownloadOptions options) override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
