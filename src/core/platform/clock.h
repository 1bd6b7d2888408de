#pragma once

#include <QDateTime>
#include <chrono>

namespace korvel {

using Microseconds = std::chrono::microseconds;
// An instant with microsecond precision.
using Instant = std::chrono::sys_time<Microseconds>;

// The source of "now"; services take one so tests control time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() const override;
};

QDateTime toLocalDateTime(Instant instant);
QDateTime toUtcDateTime(Instant instant);
Instant fromDateTime(const QDateTime& dateTime);
Instant fromMillisecondsSinceEpoch(qint64 ms);
qint64 toMillisecondsSinceEpoch(Instant instant);
qint64 toSecondsSinceEpoch(Instant instant);
// The instant in UTC to the millisecond, as QDateTime's ISO form with
// milliseconds writes it ("2025-12-06T05:47:40.000Z"); years 0 to 9999 are
// written without making a QDateTime, which costs a microsecond each.
QString isoUtcText(Instant instant);

// Whole seconds from `earlier` to `later`, negative when the clock went back.
inline qint64 secondsBetween(Instant earlier, Instant later)
{
    return std::chrono::duration_cast<std::chrono::seconds>(later - earlier).count();
}

} // namespace korvel
