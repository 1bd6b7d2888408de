#pragma once

#include "features/browser/data/download_inbox_handler.h"
#include "features/browser/data/legacy_inbox_downloads.h"

#include <QCoroTask>
#include <memory>

namespace korvel::browser {

// A flat request of an older companion: its browser context checked, the
// request answered "processing" / "extraction_started", then its target
// handed to the downloads. The answer stays that once the target is handed
// on: what becomes of it shows in the downloads and the log.
class LegacyInboxRoute final : public std::enable_shared_from_this<LegacyInboxRoute> {
public:
    explicit LegacyInboxRoute(std::shared_ptr<LegacyInboxDownloads> downloads);

    // A "url", "pageUrl", "title" or "kind" of another type than text
    // throws, with no answer and the claim left for a later take-over.
    QCoro::Task<> handle(DownloadInboxHandling handling);

    // The URL to extract: an adaptive manifest, a native extractor's URL or
    // page, and a URL without a page are themselves; a specific video page
    // is the page; anything else the URL.
    static QString legacyTargetForPayload(const QString& url, const QString& pageUrl, const QString& kind);
    // Throws BrowserFormatError with the rule broken.
    static void validateLegacyRequestHeaderScopes(const QString& url, const QString& kind,
                                                  const HeaderMap& sensitiveHeaders, const HeaderScopes& scopes);
    // The host is one of the sites whose pages yt-dlp extracts itself.
    static bool isYtdlpNativeSite(const QString& url);
    static bool isYoutube(const QString& url);
    static bool isSpecificVideoPage(const QString& url);

private:
    std::shared_ptr<LegacyInboxDownloads> m_downloads;
};

} // namespace korvel::browser
