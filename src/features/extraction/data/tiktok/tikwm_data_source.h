#pragma once

#include "core/platform/timer_source.h"
#include "features/extraction/data/tiktok/tikwm_answer.h"

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <memory>

class QNetworkAccessManager;

namespace korvel {

class TikwmRequestQueue;

// The client of the TikTok resolver service: one form POST per post URL,
// through the process-wide request queue, turned into a gallery result and a
// resolved post. Every failure of a resolution is a TikwmException, except a
// proxy URL the HTTP client refuses, whose error passes unchanged.
class TikwmDataSource final : public std::enable_shared_from_this<TikwmDataSource> {
public:
    struct Options {
        // The service's host (with a port when it has one).
        QString host;
        // The application's shared client; never closed here.
        QNetworkAccessManager* sharedClient = nullptr;
        // Shared by every instance of the process.
        std::shared_ptr<TikwmRequestQueue> queue;
        std::shared_ptr<TimerSource> timers;
        // Trusted beside the system's certificates.
        QList<QSslCertificate> extraTrusted;
    };

    explicit TikwmDataSource(Options options);

    QCoro::Task<TikTokResolvedPost> resolvePost(QString url, std::optional<QString> proxyUrl);
    QCoro::Task<GalleryDlInfo> extractInfo(QString url, std::optional<QString> proxyUrl);

    const TikwmEndpoint& endpoint() const { return m_endpoint; }
    // The form fields, UTF-8 and percent-encoded, in the service's order.
    static QByteArray formBody(const QString& postUrl);

private:
    QCoro::Task<GalleryDlInfo> extractStandard(QString url, QNetworkAccessManager* client);
    QCoro::Task<QByteArray> post(QString url, QNetworkAccessManager* client);

    Options m_options;
    TikwmEndpoint m_endpoint;
};

} // namespace korvel
