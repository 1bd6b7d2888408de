#pragma once

#include "core/platform/clock.h"
#include "core/providers/shared_flights.h"
#include "features/extraction/data/tiktok/tiktok_resolved_post.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

namespace korvel {

// The application's entry to TikTok post resolution: shares a resolution
// already running for the same post and proxy, keeps each result for 30
// seconds, and reports every failure as a TikTokCatalogException.
class TikTokCatalogDataSource final : public std::enable_shared_from_this<TikTokCatalogDataSource> {
public:
    using Resolver = std::function<QCoro::Task<TikTokResolvedPost>(QString url, std::optional<QString> proxyUrl)>;

    struct Options {
        // The resolver client's resolvePost.
        Resolver resolve;
        std::shared_ptr<Clock> clock;
        std::chrono::seconds lifetime{30};
        // Kept results beyond this drop the ones closest to expiry.
        qsizetype maxCachedPosts = 64;
    };

    explicit TikTokCatalogDataSource(Options options);

    QCoro::Task<TikTokResolvedPost> resolvePost(QString url, std::optional<QString> proxyUrl);
    // Never from the kept results; joins a resolution of the same key that is running.
    QCoro::Task<TikTokResolvedPost> refreshPost(QString url, std::optional<QString> proxyUrl);
    QCoro::Task<TikTokPostCatalog> extractCatalog(QString url, std::optional<QString> proxyUrl);
    QCoro::Task<GalleryDlInfo> extractInfo(QString url, std::optional<QString> proxyUrl);
    QCoro::Task<GalleryDlInfo> refreshInfo(QString url, std::optional<QString> proxyUrl);

    qsizetype cachedCount() const { return m_cached.size(); }

private:
    struct Key {
        QString sourceUrl;
        std::optional<QString> proxyUrl;
        QString text() const;
    };
    struct Cached {
        TikTokResolvedPost post;
        Instant expiresAt;
    };
    static Key keyFor(const QString& url, const std::optional<QString>& proxyUrl);
    QCoro::Task<TikTokResolvedPost> resolve(Key key);
    static QCoro::Task<TikTokResolvedPost> extractAndKeep(std::shared_ptr<TikTokCatalogDataSource> self, Key key);
    void keep(const QString& key, const TikTokResolvedPost& post);

    Options m_options;
    SharedFlights<TikTokResolvedPost> m_inFlight;
    QHash<QString, Cached> m_cached;
};

} // namespace korvel
