#pragma once

#include "core/platform/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <exception>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace korvel {

class TimerSource;

// A subtitle service request that failed; the message says why, for the log.
class OpenSubtitlesError final : public std::exception {
public:
    explicit OpenSubtitlesError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// No answer (or no next part of it) came in time.
class OpenSubtitlesTimeout final : public std::exception {
public:
    const char* what() const noexcept override { return "The subtitle service did not answer in time"; }
};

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
