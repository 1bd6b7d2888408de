#pragma once

#include "features/download_model/domain/entities/recurrence_rule.h"

#include <QDateTime>

namespace korvel {

// When a download starts, in local time, and how it repeats.
struct ScheduleChoice {
    QDateTime dateTime;
    RecurrenceRule recurrence;
};

// The start proposed at `now`: an hour later, moved up to the next
// five-minute mark, in whole minutes of local time.
QDateTime defaultScheduleStart(const QDateTime& now);

// A start that is not after `now` counts as past, a start equal to it too.
bool scheduleIsPast(const QDateTime& start, const QDateTime& now);

// The repeat rule of a choice: only the weekly repeat keeps its days.
RecurrenceRule scheduleRecurrence(RecurrenceType type, const std::set<qint64>& days);

// The days after a tap on `day` (1 Monday to 7 Sunday): a chosen day goes
// unless it is the only one, another day joins.
std::set<qint64> toggledScheduleDay(std::set<qint64> days, qint64 day);

// The days when the repeat becomes `type`: the weekly repeat with no day
// yet takes the weekday of `start`; any other choice keeps them as they are.
std::set<qint64> daysForRecurrence(RecurrenceType type, std::set<qint64> days, const QDateTime& start);

} // namespace korvel
