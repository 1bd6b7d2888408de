#pragma once

#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QCoroTask>

namespace korvel {

// Where the remembered TikTok outputs are kept.
class TikTokDownloadProfileStore {
public:
    virtual ~TikTokDownloadProfileStore() = default;

    // The stored profile; the defaults when none is stored or it does not read.
    virtual TikTokDownloadOptions load() const = 0;
    // Throws a storage error when the store refuses the write.
    virtual QCoro::Task<> save(TikTokDownloadOptions options) = 0;
};

// The TikTok outputs the person holds now.
class TikTokDownloadProfileOptions {
public:
    virtual ~TikTokDownloadProfileOptions() = default;

    virtual const TikTokDownloadOptions& options() const = 0;
};

} // namespace korvel
