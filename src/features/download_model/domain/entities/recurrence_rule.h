#pragma once

#include <QDateTime>
#include <QString>
#include <set>

namespace korvel {

enum class RecurrenceType { none, daily, weekdays, weekends, weekly };
QString toString(RecurrenceType type);

// How a scheduled download repeats.
struct RecurrenceRule {
    RecurrenceType type = RecurrenceType::none;
    // 1 = Monday .. 7 = Sunday; used by `weekly` only.
    std::set<qint64> daysOfWeek;

    bool operator==(const RecurrenceRule&) const = default;
    QString toString() const;
    // Compact JSON text, days ascending.
    QString toJson() const;
    // {none, no days} when the text cannot be read.
    static RecurrenceRule fromJson(const QString& text);
    // Steps of exactly 24 hours in the time zone of `from`.
    QDateTime nextOccurrence(const QDateTime& from) const;
};
size_t qHash(const RecurrenceRule& rule, size_t seed = 0);

} // namespace korvel
