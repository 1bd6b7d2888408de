#pragma once

#include "core/auth/site_domains.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace korvel {

// The proof-of-origin tokens YouTube's player stamps on its media requests
// ("pot"), by the page that made them: the newest one is what a download of
// that page may present as the player did.
class YouTubeWebViewStreamsNotifier final {
public:
    // Pages kept at once; the oldest goes first.
    static constexpr int maxPages = 32;

    explicit YouTubeWebViewStreamsNotifier(SiteDomains domains = {});

    // A subresource request of `page`; only YouTube's media requests count.
    void record(const QUrl& request, const QUrl& page);
    std::optional<QString> newestGvsPoTokenForPage(const QString& pageUrl) const;

private:
    QString m_videoDomain;
    QHash<QString, QString> m_tokens;
    QList<QString> m_order;
};

} // namespace korvel
