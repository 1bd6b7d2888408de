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

QString isoUtcText(Instant instant)
{
    using namespace std::chrono;
    const sys_time<milliseconds> at{milliseconds(toMillisecondsSinceEpoch(instant))};
    const sys_days day = floor<days>(at);
    const year_month_day date(day);
    const int yearNumber = int(date.year());
    if (yearNumber < 0 || yearNumber > 9999)
        return toUtcDateTime(instant).toString(Qt::ISODateWithMs);
    const hh_mm_ss<milliseconds> time(at - day);
    char text[] = "0000-00-00T00:00:00.000Z";
    const auto put = [&text](int from, int width, long long number) {
        for (int at = from + width - 1; at >= from; --at, number /= 10)
            text[at] = char('0' + number % 10);
    };
    put(0, 4, yearNumber);
    put(5, 2, unsigned(date.month()));
    put(8, 2, unsigned(date.day()));
    put(11, 2, time.hours().count());
    put(14, 2, time.minutes().count());
    put(17, 2, time.seconds().count());
    put(20, 3, time.subseconds().count());
    return QString::fromLatin1(text, sizeof text - 1);
}

} // namespace korvel
