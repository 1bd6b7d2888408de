#pragma once

#include "core/binaries/ytdlp_update_ports.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The yt-dlp auto-update choice as the preference store holds it, read at
// each ask (on until the user turns it off); throws once the store is closed.
class StoredYtdlpAutoUpdate final : public YtdlpAutoUpdateSetting {
public:
    explicit StoredYtdlpAutoUpdate(std::weak_ptr<PreferenceStore> store);

    bool enabled() const override;

private:
    std::weak_ptr<PreferenceStore> m_store;
};

} // namespace korvel
