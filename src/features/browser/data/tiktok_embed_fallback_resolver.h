#pragma once

#include "core/auth/site_domains.h"
#include "core/providers/shared_flights.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QString>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace korvel {

class TimerSource;

class TikTokEmbedFallbackException final : public std::runtime_error {
public:
    explicit TikTokEmbedFallbackException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A TikTok video post read from its public embed page when the catalog
// cannot: the first portable video address on the page, with the browser
// user agent the page expects. Calls for one post while its read runs share it.
class TikTokEmbedFallbackResolver final {
public:
    static constexpr qint64 maxPageBytes = 1048576;
    static constexpr std::chrono::seconds timeLimit{12};
    static const QString userAgent;

    TikTokEmbedFallbackResolver(QNetworkAccessManager& client, TimerSource& timers, SiteDomains domains = {});

    // Fails with a TikTokEmbedFallbackException.
    QCoro::Task<GalleryDlInfo> resolvePost(QString url);
    std::optional<QString> extractPlayUrl(const QString& page) const;
    bool isPortableMediaUrl(const QString& url) const;

private:
    QCoro::Task<GalleryDlInfo> resolve(QString url);

    QNetworkAccessManager& m_client;
    TimerSource& m_timers;
    SiteDomains m_domains;
    QRegularExpression m_candidate;
    SharedFlights<GalleryDlInfo> m_inFlight;
};

} // namespace korvel
