#pragma once

#include "features/media_types/media_preferences.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

// One call of the extraction use case.
struct ExtractionRequest {
    QString url;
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
