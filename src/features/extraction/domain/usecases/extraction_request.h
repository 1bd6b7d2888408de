#pragma once

#include "core/utils/url/video_platform.h"
#include "features/media_types/domain/media_preferences.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

// One call of the extraction use case.
struct ExtractionRequest {
    QString url;
    // The site of `url` when the caller detected it already; the extraction
    // detects it once otherwise and carries it on the media it makes.
    std::optional<VideoPlatform> platform;
    std::optional<QString> cookiesFile;
    // Keeps a leased cookie file (`cookiesFile`) on disk until the
    // extraction that was handed the request ends.
    std::shared_ptr<const void> cookiesFileLease;
    std::optional<QString> cookiesFromBrowser;
    std::optional<QString> cookiesFromBrowserFallback;
    std::optional<QStringList> cookiesFromBrowserFallbackChain;
    DownloadEngine engine = DownloadEngine::ytdlpOnly;
    std::optional<QString> preferredResolvedMediaUrl;
    std::optional<QString> proxyUrl;
    std::optional<QString> sourcePageThumbnail;
    std::optional<QString> sourcePageTitle;
    bool stopOnLoginRequired = false;

    // Identical requests share one extraction under this key.
    QString key() const;
    QString engineName() const;
};

} // namespace korvel
