/*
 * Converts a repeat rule to and from JSON and works out the next run after a given time. One name
 * table serves both writing and reading of the type, so its spellings are part of the stored form.
 * Reading answers unusable text with the default rule rather than an error.
 */
#include "features/download_model/domain/entities/recurrence_rule.h"

#include "core/utils/json.h"
#include "core/utils/enum_names.h"
#include "core/utils/hash_combine.h"

#include <QStringList>

namespace korvel {
namespace {
// Listed in the order of the RecurrenceType enumerators; after a name is changed here, stored
// rules with the old one read as none.
constexpr EnumNameTable<RecurrenceType, 5> kRecurrenceNames{"none", "daily", "weekdays", "weekends",
                                                            "weekly"};
constexpr qint64 kDay = 86400;

bool isWeekend(const QDateTime& at)
{
    const int day = at.date().dayOfWeek();
    return day == 6 || day == 7;
}
} // namespace

QString toString(RecurrenceType type) { return enumName(kRecurrenceNames, type); }

QString RecurrenceRule::toString() const
{
    QStringList days;
    for (const qint64 d : daysOfWeek)
        days << QString::number(d);
    return QStringLiteral("RecurrenceRule(type: RecurrenceType.") + korvel::toString(type)
        + QStringLiteral(", daysOfWeek: {") + days.join(QStringLiteral(", ")) + QStringLiteral("})");
}

QString RecurrenceRule::toJson() const
{
    Json days = Json::array();
    for (const qint64 d : daysOfWeek)
        days.push_back(d);
    Json json = Json::object();
    json["type"] = korvel::toString(type).toStdString();
    json["daysOfWeek"] = std::move(days);
    return QString::fromStdString(json.dump());
}

RecurrenceRule RecurrenceRule::fromJson(const QString& text)
{
    const Json json = parseJsonLenient(text.toUtf8());
    if (!json.is_object())
        return {};
    RecurrenceRule rule;
    // An unknown type name costs only the type, which becomes none, while an unusable day list
    // below drops the whole rule.
    if (const auto it = json.find("type"); it != json.end())
        rule.type = enumFromName(kRecurrenceNames, jsonString(*it)).value_or(RecurrenceType::none);
    if (const auto it = json.find("daysOfWeek"); it != json.end()) {
        if (!it->is_array())
            return {};
        for (const Json& day : *it) {
            // Tested first because is_number_integer() is true for unsigned numbers too, and one
            // above the qint64 maximum would wrap there.
            if (day.is_number_unsigned()) {
                if (day.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
                    return {};
                rule.daysOfWeek.insert(static_cast<qint64>(day.get<quint64>()));
            } else if (day.is_number_integer()) {
                rule.daysOfWeek.insert(day.get<qint64>());
            } else {
                return {};
            }
        }
    }
    return rule;
}

QDateTime RecurrenceRule::nextOccurrence(const QDateTime& from) const
{
    switch (type) {
    case RecurrenceType::none:
        return from;
    case RecurrenceType::daily:
        return from.addSecs(kDay);
    case RecurrenceType::weekdays: {
        QDateTime next = from.addSecs(kDay);
        // From a Friday the first step lands on Saturday, so two more lead to Monday.
        while (isWeekend(next))
            next = next.addSecs(kDay);
        return next;
    }
    case RecurrenceType::weekends: {
        QDateTime next = from.addSecs(kDay);
        while (!isWeekend(next))
            next = next.addSecs(kDay);
        return next;
    }
    case RecurrenceType::weekly:
        break;
    }
    if (!daysOfWeek.empty()) {
        QDateTime next = from.addSecs(kDay);
        // Tries the seven days after `from`: with {1} a Wednesday gives the Monday five days on,
        // with {3} the seventh try gives the next Wednesday.
        for (int i = 0; i < 7; ++i, next = next.addSecs(kDay)) {
            if (daysOfWeek.count(next.date().dayOfWeek()) > 0)
                return next;
        }
    }
    // Reached with no days, or with only numbers outside 1 to 7, which match no date.
    return from.addSecs(7 * kDay);
}

size_t qHash(const RecurrenceRule& rule, size_t seed)
{
    hashCombine(seed, static_cast<int>(rule.type));
    // The set iterates in ascending order, so equal rules feed the hash in the same sequence.
    for (const qint64 d : rule.daysOfWeek)
        hashCombine(seed, d);
    return seed;
}

} // namespace korvel
