#pragma once

#include "features/browser/data/browser_credential_sanitizers.h"
#include "features/browser/data/download_inbox_credentials.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel::browser {

// The page context a flat request's target is fetched in: the referer and
// title the page gave it, and the headers that go with its requests.
struct LegacyPageContext {
    QString referer;
    std::optional<QString> title;
    std::optional<HeaderMap> headers;
    std::optional<HeaderScopes> headersByOrigin;
};

// A flat request of an older companion, checked and ready to download.
struct LegacyInboxDownload {
    // What is extracted (or, for a POST, fetched once).
    QString target;
    QString title;
    // "hls", "dash", "f4m" for an adaptive manifest, anything else a page.
    QString kind;
    std::optional<LegacyPageContext> context;
    // The plain, scoped and sensitive headers merged, later ones winning.
    HeaderMap headers;
    HeaderScopes scopes;
    std::optional<BrowserSensitiveRequest> post;
    // Netscape text; none for a YouTube page, whose cookies the browser
    // cannot vouch for.
    std::optional<QString> cookies;
};

// What a flat request needs of the downloads: its target extracted and
// started under the active preset (or its POST replayed once), with the
// page context recorded for the engines. Only an unexpected error throws;
// every other outcome is the downloads' own log line. Nothing is reserved
// in the vault for such a request, so nothing is left to release.
class LegacyInboxDownloads {
public:
    virtual ~LegacyInboxDownloads() = default;
    virtual QCoro::Task<> start(LegacyInboxDownload download) = 0;
};

} // namespace korvel::browser
