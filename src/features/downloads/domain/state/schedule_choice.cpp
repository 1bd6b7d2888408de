/*
 * Helpers for choosing a start time and its repeat. They hold no state: day sets are taken by
 * value and the adjusted copy is returned, so a caller must keep the result.
 */
#include "features/downloads/domain/state/schedule_choice.h"

namespace korvel {

QDateTime defaultScheduleStart(const QDateTime& now) {
    const QDateTime later = now.addSecs(3600);
    const QTime time = later.time();
    QDateTime start = later;
    // Rounds down first, dropping the seconds, then adds five minutes if that fell short: at
    // 10:02:30 it goes from 11:00 to 11:05, while 10:05:00 gives 11:05 directly.
    start.setTime(QTime(time.hour(), time.minute() - time.minute() % 5));
    if (start < later)
        start = start.addSecs(300);
    return start;
}

bool scheduleIsPast(const QDateTime& start, const QDateTime& now) {
    return start <= now;
}

RecurrenceRule scheduleRecurrence(RecurrenceType type, const std::set<qint64>& days) {
    RecurrenceRule rule;
    rule.type = type;
    if (type == RecurrenceType::weekly)
        rule.daysOfWeek = days;
    return rule;
}

std::set<qint64> toggledScheduleDay(std::set<qint64> days, qint64 day) {
    if (!days.contains(day))
        days.insert(day);
    else if (days.size() > 1)
        days.erase(day);
    return days;
}

std::set<qint64> daysForRecurrence(RecurrenceType type, std::set<qint64> days, const QDateTime& start) {
    if (type == RecurrenceType::weekly && days.empty())
        days.insert(start.date().dayOfWeek());
    return days;
}

} // namespace korvel
