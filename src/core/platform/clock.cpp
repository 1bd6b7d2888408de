#include "core/platform/clock.h"

namespace korvel {

Instant SystemClock::now() const
{
    return std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now());
}

qint64 toMillisecondsSinceEpoch(Instant instant)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
}

qint64 toSecondsSinceEpoch(Instant instant)
{
    return std::chrono::floor<std::chrono::seconds>(instant.time_since_epoch()).count();
}

Instant fromMillisecondsSinceEpoch(qint64 ms) { return Instant(std::chrono::milliseconds(ms)); }

QDateTime toLocalDateTime(Instant instant)
{
    return QDateTime::fromMSecsSinceEpoch(toMillisecondsSinceEpoch(instant), Qt::LocalTime);
}

QDateTime toUtcDateTime(Instant instant)
{
    return QDateTime::fromMSecsSinceEpoch(toMillisecondsSinceEpoch(instant), Qt::UTC);
}

Instant fromDateTime(const QDateTime& dateTime) { return fromMillisecondsSinceEpoch(dateTime.toMSecsSinceEpoch()); }

} // namespace korvel
