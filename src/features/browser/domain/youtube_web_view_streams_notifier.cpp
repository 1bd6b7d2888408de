#include "features/browser/domain/youtube_web_view_streams_notifier.h"

#include <QUrlQuery>

namespace korvel {

namespace {

QString tokenKey(const QUrl& page) {
    return page.adjusted(QUrl::RemoveFragment).toString();
}

} // namespace

YouTubeWebViewStreamsNotifier::YouTubeWebViewStreamsNotifier(SiteDomains domains)
    : m_videoDomain(domains.youtubeVideo.toLower()) {}

void YouTubeWebViewStreamsNotifier::record(const QUrl& request, const QUrl& page) {
    if (page.isEmpty() || request.scheme() != u"https")
        return;
    const QString host = request.host().toLower();
    if (host != m_videoDomain && !host.endsWith(u'.' + m_videoDomain))
        return;
    const QString token = QUrlQuery(request).queryItemValue(QStringLiteral("pot"), QUrl::FullyDecoded);
    if (token.isEmpty())
        return;
    const QString key = tokenKey(page);
    if (!m_tokens.contains(key)) {
        if (m_order.size() >= maxPages)
            m_tokens.remove(m_order.takeFirst());
        m_order.append(key);
    }
    m_tokens.insert(key, token);
}

std::optional<QString> YouTubeWebViewStreamsNotifier::newestGvsPoTokenForPage(const QString& pageUrl) const {
    const auto found = m_tokens.find(tokenKey(QUrl(pageUrl)));
    if (found == m_tokens.end())
        return std::nullopt;
    return *found;
}

} // namespace korvel
