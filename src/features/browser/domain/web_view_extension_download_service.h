#pragma once

#include "core/auth/site_domains.h"
#include "core/network/async_queue.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace korvel {

struct GalleryDlInfo;
struct YtDlpVideoInfo;

// A catalog source that could not answer, in words safe to log.
class PlatformCatalogFailure final : public std::runtime_error {
public:
    explicit PlatformCatalogFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Where the platform catalogs come from. Each fails by throwing, best a
// PlatformCatalogFailure; the service turns every failure into its answer.
class PlatformCatalogSources {
public:
    virtual ~PlatformCatalogSources() = default;
    // A TikTok post, from the catalog data source.
    virtual QCoro::Task<GalleryDlInfo> tiktokPost(QString url) = 0;
    // A TikTok video post, from its public embed page.
    virtual QCoro::Task<GalleryDlInfo> tiktokEmbed(QString url) = 0;
    // A Facebook video page, through yt-dlp.
    virtual QCoro::Task<YtDlpVideoInfo> facebookPage(QString url) = 0;
};

// Answers the page agent's catalog requests: what can be downloaded from the
// TikTok post or the Facebook video shown in the tab. Every request is
// checked whole (the token, its id, its type, and that it names the very
// page the tab shows) before anything runs, and every failure is an answer.
class WebViewExtensionDownloadService final {
public:
    static constexpr int maxRequestCharacters = 278528;
    static constexpr int maxRequestDepth = 64;
    static constexpr int maxCatalogItems = 96;

    WebViewExtensionDownloadService(std::shared_ptr<PlatformCatalogSources> sources, SiteDomains domains = {});

    // The answer {requestId, ok, value | error}; never throws.
    QCoro::Task<Json> handle(QString message, std::optional<QString> activePageUrl,
                             std::optional<QString> bridgeToken, std::optional<QString> youtubeGvsPoToken);
    QCoro::Task<Json> handle(Json message, std::optional<QString> activePageUrl, std::optional<QString> bridgeToken,
                             std::optional<QString> youtubeGvsPoToken);

    // The script that hands `answer` to the page as the result event. The
    // answer is written as ASCII-only JSON inside a string literal, so no
    // quote, line separator or closing tag in it can end the literal.
    static QString resultScript(const Json& answer);
    // One script that delivers `answer` under each of `requestIds` in turn,
    // as the repeats of one request get it.
    static QString resultScript(const Json& answer, const QStringList& requestIds);
    // An answer that refuses the request with `code`.
    static Json refusal(const QString& requestId, const QString& code);

    // The page a catalog is bound to: a TikTok photo post without the image it shows.
    std::optional<QString> canonicalBoundPage(const QString& url) const;
    bool sameBoundPage(const QString& a, const QString& b) const;

private:
    QCoro::Task<Json> platformCatalog(Json payload, std::optional<QString> activePageUrl);
    QCoro::Task<Json> tiktokCatalog(QString url);
    QCoro::Task<Json> facebookCatalog(QString url);
    bool onSite(const QString& host, const QString& domain) const;

    std::shared_ptr<PlatformCatalogSources> m_sources;
    SiteDomains m_domains;
    // At most two yt-dlp catalog runs at once, whichever tabs ask.
    std::array<AsyncQueue, 2> m_extractionLanes;
};

} // namespace korvel
