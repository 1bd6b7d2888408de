#pragma once

#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// The outputs a TikTok post offers, as the gallery resolver lists them.
class TikTokCatalogs {
public:
    virtual ~TikTokCatalogs() = default;

    // The post's catalog, freshly resolved; throws when the resolver fails.
    virtual QCoro::Task<GalleryDlInfo> refresh(QString url, std::optional<QString> proxyUrl) = 0;
    // Keeps a resolved catalog for the gallery downloads that follow.
    virtual void remember(QString url, GalleryDlInfo catalog, std::optional<QString> proxyUrl) = 0;
};

} // namespace korvel
