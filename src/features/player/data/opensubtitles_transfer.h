#pragma once

#include "core/platform/clock.h"
#include "features/player/domain/subtitle_search_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

class TimerSource;

struct SubtitleHttpAnswer {
    int status = 0;
    QByteArray contentType;
    // Of a 200 answer, and of the others when asked for.
    QByteArray body;
};

struct SubtitleHttpLimits {
    qint64 maxBodyBytes = 0;
    // The whole exchange's limit, or only the head's when `gapLimit` is set.
    Microseconds timeLimit{};
    // Once the head is in, the longest pause before the next part of the body.
    std::optional<Microseconds> gapLimit;
    // Answers of another status than 200 are read too (their body explains them).
    bool readsOtherAnswers = false;
    // The message of a body over the budget; a declared length over it fails
    // at the head with `declaredTooLarge` + the length + " bytes)".
    QString tooLarge;
    QString declaredTooLarge;
};

// One request ("GET" or "POST" with `body`) on a shared client within a time
// limit and a byte budget; the reply is closed however the wait ends. A
// network or TLS failure throws OpenSubtitlesError with the client's text.
QCoro::Task<SubtitleHttpAnswer> exchangeSubtitleHttp(QNetworkAccessManager& client, TimerSource& timers,
                                                     QNetworkRequest request, QByteArray verb, QByteArray body,
                                                     SubtitleHttpLimits limits);

} // namespace korvel
