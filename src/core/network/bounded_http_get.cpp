#include "core/network/bounded_http_get.h"

#include "core/errors/app_exception.h"
#include "core/platform/timer_source.h"
#include "core/utils/process/latch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// What the reply's signals fill in; shared with them so a reply that outlives
// the wait writes nowhere harmful.
struct Exchange {
    BoundedHttpAnswer answer;
    std::optional<QString> failure;
    Latch done;
    qint64 budget = 0;
    std::unique_ptr<TimerSource::Handle> deadline;

    void finish(std::optional<QString> why = {}) {
        if (done.isOpen())
            return;
        failure = std::move(why);
        done.open();
    }
};

void readHead(QNetworkReply& reply, Exchange& exchange) {
    if (exchange.answer.status != 0)
        return;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    exchange.answer.status = status.toInt();
    exchange.answer.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    exchange.answer.contentType = reply.rawHeader("Content-Type");
    exchange.answer.location = reply.rawHeader("Location");
    if (exchange.answer.status != 200)
        return exchange.finish();
    // A HEAD answer names the length of a body it never sends.
    const QVariant length = reply.operation() == QNetworkAccessManager::HeadOperation
        ? QVariant()
        : reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > exchange.budget)
        exchange.finish(u"The answer is larger than allowed"_s);
}

void readBody(QNetworkReply& reply, Exchange& exchange) {
    readHead(reply, exchange);
    if (exchange.done.isOpen())
        return;
    exchange.answer.body += reply.read(exchange.budget + 1 - exchange.answer.body.size());
    if (exchange.answer.body.size() > exchange.budget)
        exchange.finish(u"The answer is larger than allowed"_s);
}

struct ReplyCloser {
    void operator()(QNetworkReply* reply) const {
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

// Waits for a started request's answer within the limits; the reply is closed
// when the wait ends, however it ends.
QCoro::Task<BoundedHttpAnswer> boundedAnswer(QNetworkReply* started, TimerSource& timers,
                                             BoundedHttpLimits limits) {
    auto exchange = std::make_shared<Exchange>();
    exchange->budget = limits.maxBodyBytes;
    const std::unique_ptr<QNetworkReply, ReplyCloser> reply(started);
    QNetworkReply* raw = reply.get();
    // Without a bound, Qt's network thread keeps reading a body that arrives
    // faster than it parses and hands nothing on while the socket has bytes:
    // an endless body then grew the process until the time limit, unseen by
    // the budget.
    raw->setReadBufferSize(1 << 20);
    const std::weak_ptr<Exchange> weak = exchange;
    // Each arming replaces the last: first the head's (or the whole answer's)
    // limit, then, with a silence limit, one per pause of the body.
    const auto arm = [&timers, weak, message = limits.timeoutMessage](Microseconds limit) {
        if (const auto waiting = weak.lock(); waiting && !waiting->done.isOpen())
            waiting->deadline = timers.singleShot(limit, [weak, message] {
                if (const auto expired = weak.lock())
                    expired->finish(message);
            });
    };
    const auto heard = [arm, silence = limits.silenceLimit] {
        if (silence)
            arm(*silence);
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, exchange, heard] {
        readHead(*raw, *exchange);
        if (exchange->answer.status != 0)
            heard();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, exchange, heard] {
        readBody(*raw, *exchange);
        heard();
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [raw, exchange] {
        readBody(*raw, *exchange);
        // An answer of another status has already ended at its head.
        if (raw->error() != QNetworkReply::NoError)
            return exchange->finish(raw->errorString());
        exchange->finish();
    });
    arm(limits.timeLimit);
    co_await exchange->done.wait();
    exchange->deadline.reset();
    if (exchange->failure)
        throw PlainException(*exchange->failure);
    co_return exchange->answer;
}

} // namespace

QCoro::Task<BoundedHttpAnswer> boundedHttpGet(QNetworkAccessManager& client, TimerSource& timers,
                                              QNetworkRequest request, BoundedHttpLimits limits) {
    return boundedAnswer(client.get(request), timers, std::move(limits));
}

QCoro::Task<BoundedHttpAnswer> boundedHttpHead(QNetworkAccessManager& client, TimerSource& timers,
                                               QNetworkRequest request, BoundedHttpLimits limits) {
    return boundedAnswer(client.head(request), timers, std::move(limits));
}

QCoro::Task<BoundedHttpAnswer> boundedHttpPost(QNetworkAccessManager& client, TimerSource& timers,
                                               QNetworkRequest request, QByteArray body,
                                               BoundedHttpLimits limits) {
    return boundedAnswer(client.post(request, body), timers, std::move(limits));
}

} // namespace korvel
