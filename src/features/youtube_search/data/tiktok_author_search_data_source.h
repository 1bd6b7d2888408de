#pragma once

#include "features/youtube_search/domain/tiktok_author_search.h"

#include <QCoroTask>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace korvel {

class TikwmRequestQueue;
class TimerSource;

// Creator search on the TikTok resolver service. Every request to the
// service waits its turn in the process-wide queue; short links are followed
// by hand, one head at a time, and must stay on https TikTok hosts.
class TikTokAuthorSearchDataSource final {
public:
    // The head of one redirect request: its status and "location" header.
    struct RedirectHead {
        int status = 0;
        QString location;
    };
    // Asks `url` without following redirects; throws with the error's text,
    // or TikTokAuthorSearchException "TikTok short link timed out".
    using HeadProbe = std::function<QCoro::Task<RedirectHead>(QUrl url)>;

    struct Options {
        // The resolver's host (with a port when it has one).
        QString host;
        QNetworkAccessManager* client = nullptr;
        std::shared_ptr<TikwmRequestQueue> queue;
        std::shared_ptr<TimerSource> timers;
        HeadProbe probeHead;
        // "https", or "http" for a service on this machine in tests.
        QString scheme = QStringLiteral("https");
    };

    explicit TikTokAuthorSearchDataSource(Options options);

    // The input with a short link replaced by the profile URL it leads to;
    // any other input trimmed and unchanged.
    QCoro::Task<QString> resolveShortLink(QString input);
    // One page for an already resolved query.
    QCoro::Task<TikTokAuthorSearchPage> search(QString query, qint64 cursor = 0);

    QUrl endpoint() const;
    // The HEAD-less GET the client sends for a redirect: ranged to one byte,
    // redirects not followed, aborted once the head is in.
    static HeadProbe networkHeadProbe(QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers);

private:
    QCoro::Task<QByteArray> fetch(QUrl url);

    Options m_options;
};

} // namespace korvel
