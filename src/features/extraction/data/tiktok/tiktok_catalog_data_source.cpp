/*
 * Resolves TikTok posts through a supplied resolver, with a short-lived table of results in front
 * of it. The public calls trim their input into a key; resolvePost tries the table first,
 * refreshPost drops the entry, and both then go through resolve, which joins running work by key
 * text. The catalog and gallery calls are views of those two. Only extractAndKeep calls the
 * resolver, fills the table and turns failures into TikTokCatalogException.
 */
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/async/hook_task.h"

namespace korvel {

TikTokCatalogDataSource::TikTokCatalogDataSource(Options options)
    : m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = std::make_shared<SystemClock>();
}

QString TikTokCatalogDataSource::Key::text() const
{
    // The null character keeps proxy and URL apart: "ab" with "c" and "a" with "bc" would
    // otherwise give one key.
    return proxyUrl.value_or(QString()) + QChar(0) + sourceUrl;
}

TikTokCatalogDataSource::Key TikTokCatalogDataSource::keyFor(const QString& url, const std::optional<QString>& proxyUrl)
{
    // A blank proxy becomes no proxy, so both spellings share one entry and one running
    // resolution.
    const QString proxy = proxyUrl.value_or(QString()).trimmed();
    return Key{url.trimmed(), proxy.isEmpty() ? std::nullopt : std::optional<QString>(proxy)};
}

QCoro::Task<TikTokResolvedPost> TikTokCatalogDataSource::resolvePost(QString url, std::optional<QString> proxyUrl)
{
    const Key key = keyFor(url, proxyUrl);
    const auto cached = m_cached.constFind(key.text());
    // With the default lifetime, a post kept at second 100 is served until just before 130; at 130
    // it counts as expired, matching the test in keep.
    if (cached != m_cached.cend() && cached->expiresAt > m_options.clock->now()) {
        const TikTokResolvedPost post = cached->post;
        co_return post;
    }
    m_cached.remove(key.text());
    // Holds this object alive while the coroutine is suspended, even if the caller lets go of its
    // pointer.
    auto self = shared_from_this();
    auto resolving = resolve(key);
    co_return co_await std::move(resolving);
}

QCoro::Task<TikTokResolvedPost> TikTokCatalogDataSource::refreshPost(QString url, std::optional<QString> proxyUrl)
{
    const Key key = keyFor(url, proxyUrl);
    // Removed before the new attempt, so if that fails a later resolvePost can't fall back on the
    // old post.
    m_cached.remove(key.text());
    auto self = shared_from_this();
    auto resolving = resolve(key);
    co_return co_await std::move(resolving);
}

QCoro::Task<TikTokPostCatalog> TikTokCatalogDataSource::extractCatalog(QString url, std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    auto resolving = resolvePost(url, proxyUrl);
    const TikTokResolvedPost post = co_await std::move(resolving);
    co_return post.catalog;
}

QCoro::Task<GalleryDlInfo> TikTokCatalogDataSource::extractInfo(QString url, std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    auto resolving = resolvePost(url, proxyUrl);
    const TikTokResolvedPost post = co_await std::move(resolving);
    co_return post.toGalleryDlInfo();
}

QCoro::Task<GalleryDlInfo> TikTokCatalogDataSource::refreshInfo(QString url, std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    auto resolving = refreshPost(url, proxyUrl);
    const TikTokResolvedPost post = co_await std::move(resolving);
    co_return post.toGalleryDlInfo();
}

QCoro::Task<TikTokResolvedPost> TikTokCatalogDataSource::resolve(Key key)
{
    const QString text = key.text();
    return m_inFlight.join(text, [self = shared_from_this(), key] { return extractAndKeep(self, key); });
}

QCoro::Task<TikTokResolvedPost> TikTokCatalogDataSource::extractAndKeep(std::shared_ptr<TikTokCatalogDataSource> self,
                                                                        Key key)
{
    auto resolving = hookTask(self->m_options.resolve, key.sourceUrl, key.proxyUrl);
    const Caught<TikTokResolvedPost> post = co_await caught(std::move(resolving));
    // Only successes are kept; after a failure the next call asks the resolver again.
    if (post.isSuccess()) {
        self->keep(key.text(), post.dataOrThrow());
        co_return post.dataOrThrow();
    }
    if (const std::optional<TikwmException> resolver = errorAs<TikwmException>(post.exceptionOrNull()))
        throw TikTokCatalogException(resolver->message());
    throw TikTokCatalogException(QStringLiteral("TikTok extraction failed: ") + errorText(post.exceptionOrNull()));
}

void TikTokCatalogDataSource::keep(const QString& key, const TikTokResolvedPost& post)
{
    const Instant now = m_options.clock->now();
    // Expired entries go first, so they don't push live ones out under the size limit.
    m_cached.removeIf([now](const auto& entry) { return entry.value().expiresAt <= now; });
    m_cached.insert(key, Cached{post, now + m_options.lifetime});
    // Each pass scans for the earliest expiry and erases that one entry; a limit of 0 leaves
    // nothing kept.
    while (m_cached.size() > m_options.maxCachedPosts) {
        auto oldest = m_cached.begin();
        for (auto it = m_cached.begin(); it != m_cached.end(); ++it) {
            if (it->expiresAt < oldest->expiresAt)
                oldest = it;
        }
        m_cached.erase(oldest);
    }
}

} // namespace korvel
