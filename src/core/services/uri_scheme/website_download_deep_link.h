#pragma once

#include "core/utils/url/uri.h"

#include <QString>
#include <optional>

namespace korvel {

enum class WebsiteDownloadQualityMode { appDefault, bestAvailable, resolution, unsupported };

enum class WebsiteDownloadDeepLinkError { invalidUrl };

// The quality a website link asks for.
struct WebsiteDownloadQuality {
    WebsiteDownloadQualityMode mode = WebsiteDownloadQualityMode::appDefault;
    // The quality text without surrounding white space; none for the app default.
    std::optional<QString> requestedText;
    // Video height in pixels, only for `resolution`.
    std::optional<int> resolution;

    static WebsiteDownloadQuality parse(const std::optional<QString>& text);
    bool operator==(const WebsiteDownloadQuality&) const = default;
};

// A "download" link of the website: the address to download and its quality.
// A link without a usable address still becomes a request, with an error, so
// that the user is told.
struct WebsiteDownloadDeepLinkRequest {
    // Identifies the link's "url" and "quality" values exactly.
    QString fingerprint;
    std::optional<QString> url;
    WebsiteDownloadQuality quality;
    std::optional<WebsiteDownloadDeepLinkError> error;

    static WebsiteDownloadDeepLinkRequest fromUri(const Uri& uri);
};

} // namespace korvel
