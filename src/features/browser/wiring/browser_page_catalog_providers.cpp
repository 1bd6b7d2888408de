/*
 * Connects the browser's extension download service to the sources that read TikTok and Facebook
 * pages. An adapter implements the catalog interface by forwarding each request to one source, and
 * the providers at the end build the embed resolver and then the service around that adapter.
 * Failures of the two TikTok sources are turned into the interface's own failure type.
 */
#include "features/browser/wiring/browser_page_catalog_providers.h"

#include "core/auth/site_domains_provider.h"
#include "core/network/shared_http_client.h"
#include "core/platform/timer_source.h"
#include "core/providers/app/app_providers.h"
#include "features/browser/data/tiktok_embed_fallback_resolver.h"
#include "core/providers/provider_container.h"
#include "features/browser/domain/web_view_extension_download_service.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

namespace {

// TikTok posts through the catalog data source, then their embed page;
// Facebook pages through yt-dlp.
class ApplicationCatalogSources final : public PlatformCatalogSources {
public:
    ApplicationCatalogSources(std::shared_ptr<TikTokCatalogDataSource> tiktok,
                              std::shared_ptr<TikTokEmbedFallbackResolver> embed, std::shared_ptr<YtDlpDataSource> ytdlp)
        : m_tiktok(std::move(tiktok))
        , m_embed(std::move(embed))
        , m_ytdlp(std::move(ytdlp)) {}

    QCoro::Task<GalleryDlInfo> tiktokPost(QString url) override {
        // The local copy lives in the coroutine frame, so the source stays alive through the wait
        // even if this adapter is released. The other two methods do the same.
        const std::shared_ptr<TikTokCatalogDataSource> tiktok = m_tiktok;
        try {
            // Awaited inside the try block, since a failure surfaces at the await; returning the
            // task unawaited would let it pass the handler.
            co_return co_await tiktok->extractInfo(std::move(url), std::nullopt);
        } catch (const TikTokCatalogException& error) {
            // Only the message is carried over, so callers need not know the source's exception
            // type. Exceptions of other types pass through unchanged.
            throw PlatformCatalogFailure(error.message());
        }
    }
    QCoro::Task<GalleryDlInfo> tiktokEmbed(QString url) override {
        const std::shared_ptr<TikTokEmbedFallbackResolver> embed = m_embed;
        try {
            co_return co_await embed->resolvePost(std::move(url));
        } catch (const TikTokEmbedFallbackException& error) {
            throw PlatformCatalogFailure(error.message());
        }
    }
    QCoro::Task<YtDlpVideoInfo> facebookPage(QString url) override {
        const std::shared_ptr<YtDlpDataSource> ytdlp = m_ytdlp;
        // Nothing is translated here: whatever the yt-dlp source throws reaches the caller as it
        // is.
        co_return co_await ytdlp->extractInfo(std::move(url));
    }

private:
    std::shared_ptr<TikTokCatalogDataSource> m_tiktok;
    std::shared_ptr<TikTokEmbedFallbackResolver> m_embed;
    std::shared_ptr<YtDlpDataSource> m_ytdlp;
};

} // namespace

const Provider<TikTokEmbedFallbackResolver> webViewTikTokEmbedFallbackResolverProvider(
    QStringLiteral("webViewTikTokEmbedFallbackResolverProvider"), [](ProviderRef& ref) {
        return std::make_shared<TikTokEmbedFallbackResolver>(
            SharedHttpClient::instance(), *ref.readShared(timerSourceProvider), *ref.readShared(siteDomainsProvider));
    });

const Provider<WebViewExtensionDownloadService> webViewExtensionDownloadServiceProvider(
    QStringLiteral("webViewExtensionDownloadServiceProvider"), [](ProviderRef& ref) {
        // The adapter is created here and owned by the service through its shared pointer; no
        // provider hands it out separately.
        return std::make_shared<WebViewExtensionDownloadService>(
            std::make_shared<ApplicationCatalogSources>(ref.readShared(tiktokCatalogDataSourceProvider),
                                                        ref.readShared(webViewTikTokEmbedFallbackResolverProvider),
                                                        ref.readShared(ytdlpDataSourceProvider)),
            *ref.readShared(siteDomainsProvider));
    });

} // namespace korvel
