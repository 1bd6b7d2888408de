#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace korvel {

// One form POST to the TikTok resolver service, read whole into memory within
// a size cap and a time limit. Redirects are not followed: an answer of the
// 3xx family is an answer like any other, so the form and its headers never
// reach another origin and https never drops to http.
class TikwmPostExchange final {
public:
    struct Limits {
        qint64 maxBodyBytes = 2'097'152;
        Microseconds timeLimit = std::chrono::seconds(30);
    };

    TikwmPostExchange(QNetworkAccessManager& client, TimerSource& timers, Limits limits);
    ~TikwmPostExchange();

    // The body of a 200 answer; throws TikwmException with the failure's text.
    QCoro::Task<QByteArray> send(QNetworkRequest request, QByteArray body);

private:
    void onHead();
    void onData();
    void onFinished();
    void fail(QString message);

    struct ReplyDeleter {
        void operator()(QNetworkReply* reply) const;
    };

    QNetworkAccessManager& m_client;
    TimerSource& m_timers;
    Limits m_limits;
    std::unique_ptr<QNetworkReply, ReplyDeleter> m_reply;
    std::unique_ptr<TimerSource::Handle> m_deadline;
    Latch m_done;
    QByteArray m_body;
    std::optional<QString> m_failure;
    LifetimeScope m_scope;
};

} // namespace korvel
