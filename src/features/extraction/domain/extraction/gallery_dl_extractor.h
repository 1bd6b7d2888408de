#pragma once

#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class ProcessCancellation;

// What the extraction use case asks of the gallery-dl data source.
class GalleryDlExtractor {
public:
    virtual ~GalleryDlExtractor() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Fails with GalleryDlException, or FormatError "invalid_proxy_url".
    virtual QCoro::Task<GalleryDlInfo> extractInfo(QString url, std::optional<QString> cookiesFile,
                                                   std::optional<QString> cookiesFromBrowser,
                                                   std::optional<QString> proxyUrl,
                                                   std::shared_ptr<ProcessCancellation> cancellation) = 0;
    // The post through the TikTok resolver service, shaped as a gallery result.
    virtual QCoro::Task<GalleryDlInfo> resolveTikTokInfo(QString url, std::optional<QString> proxyUrl) = 0;
};

} // namespace korvel
