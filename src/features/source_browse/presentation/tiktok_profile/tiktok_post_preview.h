#pragma once

#include "features/download_model/domain/entities/tiktok_catalog.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The outputs a TikTok post offers, for the dialog's preview.
class TikTokPostPreview {
public:
    virtual ~TikTokPostPreview() = default;

    // The post's catalog, through the route captured as the dialog opened.
    virtual QCoro::Task<TikTokPostCatalog> load(QString url) = 0;
};

} // namespace korvel
