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
    if (exchange.answer.status != 200)
        return exchange.finish();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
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
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw,
                     [raw, exchange] { readHead(*raw, *exchange); });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, exchange] { readBody(*raw, *exchange); });
    QObject::connect(raw, &QNetworkReply::finished, raw, [raw, exchange] {
        readBody(*raw, *exchange);
        // An answer of another status has already ended at its head.
        if (raw->error() != QNetworkReply::NoError)
            return exchange->finish(raw->errorString());
        exchange->finish();
    });
    const std::weak_ptr<Exchange> weak = exchange;
    const std::unique_ptr<TimerSource::Handle> deadline = timers.singleShot(limits.timeLimit, [weak, limits] {
        if (const auto waiting = weak.lock())
            waiting->finish(limits.timeoutMessage);
    });
    co_await exchange->done.wait();
    if (exchange->failure)
        throw PlainException(*exchange->failure);
    co_return exchange->answer;
}

} // namespace

QCoro::Task<BoundedHttpAnswer> boundedHttpGet(QNetworkAccessManager& client, TimerSource& timers,
                                              QNetworkRequest request, BoundedHttpLimits limits) {
    return boundedAnswer(client.get(request), timers, std::move(limits));
}

QCoro::Task<BoundedHttpAnswer> boundedHttpPost(QNetworkAccessManager& client, TimerSource& timers,
                                               QNetworkRequest request, QByteArray body,
                                               BoundedHttpLimits limits) {
    return boundedAnswer(client.post(request, body), timers, std::move(limits));
}

} // namespace korvel
