/*
 * Carries out one HTTP request with limits on size and time, and turns the reply's signals into a
 * single awaited answer. The handlers fill a shared Transfer until something calls end, which
 * opens the latch the coroutine waits on. The coroutine then throws for a timeout or a failure, or
 * returns the status, content type and body.
 */
#include "features/player/data/opensubtitles_transfer.h"

#include "core/platform/timer_source.h"
#include "core/utils/process/latch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>
#include <variant>

namespace korvel {

namespace {

struct TimedOut {};
using Failure = std::variant<std::monostate, QString, TimedOut>;

// Shared with the reply's handlers, so a reply that outlives the wait
// writes nowhere harmful.
struct Transfer {
    SubtitleHttpLimits limits;
    SubtitleHttpAnswer answer;
    Failure failure;
    bool headRead = false;
    bool readingBody = true;
    Latch done;
    std::unique_ptr<TimerSource::Handle> timer;

    // The first outcome wins. A timeout or a finished signal arriving after a size failure changes
    // nothing.
    void end(Failure why = {})
    {
        if (done.isOpen())
            return;
        failure = std::move(why);
        timer.reset();
        done.open();
    }

    void takeHead(QNetworkReply& reply)
    {
        if (headRead)
            return;
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status has arrived yet, so headRead stays false and a later signal tries again.
        if (!status.isValid())
            return;
        headRead = true;
        answer.status = status.toInt();
        answer.contentType = reply.rawHeader("Content-Type");
        if (answer.status != 200 && !limits.readsOtherAnswers) {
            readingBody = false;
            return end();
        }
        const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
        // Refuses early on the declared length; a body with none, or a wrong one, is still counted
        // in takeBody.
        if (answer.status == 200 && declared.isValid() && declared.toLongLong() > limits.maxBodyBytes) {
            readingBody = false;
            end(limits.declaredTooLarge + QString::number(declared.toLongLong()) + QStringLiteral(" bytes)"));
        }
    }

    void takeBody(QNetworkReply& reply)
    {
        takeHead(reply);
        if (done.isOpen() || !readingBody)
            return;
        // Asks for one byte more than still fits, to tell a full body from one too long. With a
        // limit of 10 and 8 held it reads up to 3: two are kept, three end the transfer.
        const QByteArray part = reply.read(limits.maxBodyBytes + 1 - answer.body.size());
        if (answer.body.size() + part.size() > limits.maxBodyBytes)
            return end(limits.tooLarge);
        answer.body += part;
    }
};

struct ClosesReply {
    void operator()(QNetworkReply* reply) const
    {
        // Disconnected first, because abort emits finished and would run the handlers again.
        // deleteLater is used since the reply may still be emitting a signal.
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

} // namespace

QCoro::Task<SubtitleHttpAnswer> exchangeSubtitleHttp(QNetworkAccessManager& client, TimerSource& timers,
                                                     QNetworkRequest request, QByteArray verb, QByteArray body,
                                                     SubtitleHttpLimits limits)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->limits = std::move(limits);
    const std::unique_ptr<QNetworkReply, ClosesReply> reply(verb == "POST" ? client.post(request, body)
                                                                           : client.get(request));
    QNetworkReply* raw = reply.get();
    // The transfer owns its timer, so a strong pointer in the timer's callback would keep both
    // alive in a cycle.
    const std::weak_ptr<Transfer> weak = transfer;
    const auto startClock = [&timers, weak](Microseconds limit) {
        const auto live = weak.lock();
        if (!live || live->done.isOpen())
            return;
        live->timer = timers.singleShot(limit, [weak] {
            if (const auto expired = weak.lock())
                expired->end(TimedOut{});
        });
    };
    // With a gap limit each part heard starts the clock again.
    const auto heard = [startClock, gap = transfer->limits.gapLimit] {
        if (gap)
            startClock(*gap);
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, transfer, heard] {
        transfer->takeHead(*raw);
        if (transfer->headRead)
            heard();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, transfer, heard] {
        transfer->takeBody(*raw);
        heard();
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [raw, transfer] {
        // Reads what is left before judging the outcome. An error after a 200 means a broken body
        // and fails, while a 404, which Qt also reports as an error, ends normally so the caller
        // sees its status.
        transfer->takeBody(*raw);
        // An HTTP status is an answer; anything else without a head is a failure.
        if (raw->error() != QNetworkReply::NoError && !transfer->headRead)
            return transfer->end(raw->errorString());
        if (raw->error() != QNetworkReply::NoError && transfer->answer.status == 200)
            return transfer->end(raw->errorString());
        transfer->end();
    });
    startClock(transfer->limits.timeLimit);
    co_await transfer->done.wait();
    if (std::holds_alternative<TimedOut>(transfer->failure))
        throw OpenSubtitlesTimeout();
    if (const QString* why = std::get_if<QString>(&transfer->failure))
        throw OpenSubtitlesError(*why);
    co_return transfer->answer;
}

} // namespace korvel
