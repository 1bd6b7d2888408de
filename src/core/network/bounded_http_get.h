#pragma once

#include "core/platform/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

class TimerSource;

struct BoundedHttpAnswer {
    int status = 0;
    QString reason;
    // The "Content-Type" and "Location" headers as sent; empty when absent.
    QByteArray contentType;
    QByteArray location;
    // Read only for status 200.
    QByteArray body;
};

struct BoundedHttpLimits {
    qint64 maxBodyBytes = 2 << 20;
    // The whole answer's limit; only the head's when `silenceLimit` is set.
    Microseconds timeLimit = std::chrono::seconds(3);
    // The failure text when a time limit passes first.
    QString timeoutMessage;
    // Once the head is in, the longest pause allowed before the next chunk of
    // the body; none keeps one limit over the whole answer.
    std::optional<Microseconds> silenceLimit;
};

// One request on a shared client within a time limit and a body budget. An answer
// of another status ends at its head; a network failure, a body over the
// budget and the time limit throw PlainException.
QCoro::Task<BoundedHttpAnswer> boundedHttpGet(QNetworkAccessManager& client, TimerSource& timers,
                                              QNetworkRequest request, BoundedHttpLimits limits);

// The same for a HEAD request: the answer is its head.
QCoro::Task<BoundedHttpAnswer> boundedHttpHead(QNetworkAccessManager& client, TimerSource& timers,
                                               QNetworkRequest request, BoundedHttpLimits limits);

// The same for a POST of `body`.
QCoro::Task<BoundedHttpAnswer> boundedHttpPost(QNetworkAccessManager& client, TimerSource& timers,
                                               QNetworkRequest request, QByteArray body,
                                               BoundedHttpLimits limits);

} // namespace korvel
