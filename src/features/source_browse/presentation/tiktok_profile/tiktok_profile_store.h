#pragma once

#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QCoroTask>

namespace korvel {

// Where the profile form keeps what Apply chose; the per-post form stores nothing.
class TikTokProfileStore {
public:
    virtual ~TikTokProfileStore() = default;

    virtual QCoro::Task<> apply(TikTokDownloadOptions options) = 0;
};

} // namespace korvel
