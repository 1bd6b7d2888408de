#include "features/browser/data/tiktok_embed_fallback_resolver.h"

#include "core/errors/app_exception.h"
#include "core/network/bounded_http_get.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

namespace {

const QString timedOut = QStringLiteral("TikTok embed request timed out");

bool onDomain(const QString& host, const QString& domain) {
    const QString lower = host.toLower();
    const QString site = domain.toLower();
    return lower == site || lower.endsWith(u'.' + site);
}

bool plainHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https" && url.userInfo().isEmpty() && !url.host().isEmpty();
}

} // namespace

const QString TikTokEmbedFallbackResolver::userAgent = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/136.0.0.0 Safari/537.36");

TikTokEmbedFallbackResolver::TikTokEmbedFallbackResolver(QNetworkAccessManager& client, TimerSource& timers,
                                                         SiteDomains domains)
    : m_client(client)
    , m_timers(timers)
    , m_domains(std::move(domains))
    // Every address that names the CDN, in one pass of the page.
    , m_candidate(QStringLiteral("https://[^\"'\\s<>]*") + QRegularExpression::escape(m_domains.tiktokCdnLabel) +
                      QStringLiteral("[^\"'\\s<>]*"),
                  QRegularExpression::CaseInsensitiveOption) {}

bool TikTokEmbedFallbackResolver::isPortableMediaUrl(const QString& url) const {
    const QUrl parsed(url, QUrl::StrictMode);
    return plainHttps(parsed) &&
           (onDomain(parsed.host(), m_domains.tiktokCdn) || onDomain(parsed.host(), m_domains.tiktokCdnUs));
}

std::optional<QString> TikTokEmbedFallbackResolver::extractPlayUrl(const QString& page) const {
    for (auto found = m_candidate.globalMatch(page); found.hasNext();) {
        // The cheap tests first: most of the CDN's addresses are pictures.
        const QStringView run = found.next().capturedView(0);
        if (!run.contains(u"/video/tos/", Qt::CaseInsensitive) &&
            !run.contains(u"mime_type=video", Qt::CaseInsensitive))
            continue;
        QString text = run.toString();
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QUrl url(text, QUrl::StrictMode);
        if (isPortableMediaUrl(text))
            return url.toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

QCoro::Task<GalleryDlInfo> TikTokEmbedFallbackResolver::resolvePost(QString url) {
    const QString key = url.trimmed();
    return m_inFlight.join(key, [this, key] { return resolve(key); });
}

QCoro::Task<GalleryDlInfo> TikTokEmbedFallbackResolver::resolve(QString url) {
    static const QRegularExpression videoPost(QStringLiteral("^/@[^/]+/video/(\\d{5,32})/?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QUrl post(url, QUrl::StrictMode);
    const QRegularExpressionMatch match = videoPost.match(post.path());
    if (!plainHttps(post) || !onDomain(post.host(), m_domains.tiktok) || !match.hasMatch())
        throw TikTokEmbedFallbackException(QStringLiteral("TikTok embed fallback only supports video posts"));
    const QString id = match.captured(1);
    QNetworkRequest request(QUrl(QStringLiteral("https://") + m_domains.tiktokEmbedHost +
                                 QStringLiteral("/embed/v2/") + id));
    request.setRawHeader("User-Agent", userAgent.toUtf8());
    BoundedHttpLimits limits;
    limits.maxBodyBytes = maxPageBytes;
    limits.timeLimit = timeLimit;
    limits.timeoutMessage = timedOut;
    BoundedHttpAnswer answer;
    try {
        answer = co_await boundedHttpGet(m_client, m_timers, std::move(request), limits);
    } catch (const PlainException& error) {
        if (error.message() == timedOut)
            throw TikTokEmbedFallbackException(timedOut);
        if (error.message() == u"The answer is larger than allowed")
            throw TikTokEmbedFallbackException(QStringLiteral("TikTok embed response was too large"));
        throw TikTokEmbedFallbackException(QStringLiteral("TikTok embed request failed: PlainException"));
    }
    if (answer.status != 200)
        throw TikTokEmbedFallbackException(QStringLiteral("TikTok embed returned HTTP ") +
                                           QString::number(answer.status));
    const std::optional<QString> play = extractPlayUrl(QString::fromUtf8(answer.body));
    if (!play)
        throw TikTokEmbedFallbackException(QStringLiteral("TikTok embed returned no portable video URL"));
    GalleryDlInfo info;
    info.url = url;
    info.category = QStringLiteral("tiktok");
    GalleryDlItem item;
    item.index = 1;
    item.url = *play;
    item.filename = id + QStringLiteral("_embed.mp4");
    item.extension = QStringLiteral("mp4");
    item.label = QStringLiteral("Standard video");
    item.headers = {{QStringLiteral("User-Agent"), userAgent}};
    info.items = {item};
    co_return info;
}

} // namespace korvel
