#pragma once

#include "features/media_types/media_preferences.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// One call of the extraction use case.
struct ExtractionRequest {
    QString url;
    std::optional<QString> cookiesFile;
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
