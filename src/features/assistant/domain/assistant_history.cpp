/*
 * Prepares the assistant's session list for display: it filters and groups the summaries, words
 * their ages and shortens their titles. The functions keep no state; the current time and the
 * counted wording come from the caller, and headers and greetings are returned as translation
 * keys. Grouping and age texts both read dates through readSessionTime, so they agree on which
 * dates are unreadable.
 */
#include "features/assistant/domain/assistant_history.h"

#include <QTimeZone>
#include <algorithm>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// A status other than the two named here passes only under the all filter.
bool statusKept(const QString& status, AssistantHistoryFilter filter)
{
    switch (filter) {
    case AssistantHistoryFilter::active: return status == "active"_L1;
    case AssistantHistoryFilter::escalated: return status == "escalated"_L1;
    case AssistantHistoryFilter::all: break;
    }
    return true;
}

enum class DateOrder { monthFirst, dayFirst };

// The calendar fields are the local ones, so an evening east of UTC keeps its own day.
QString calendarDate(const QDateTime& time, DateOrder order)
{
    const QDate date = time.toLocalTime().date();
    const int first = order == DateOrder::monthFirst ? date.month() : date.day();
    const int second = order == DateOrder::monthFirst ? date.day() : date.month();
    return u"%1/%2/%3"_s.arg(first).arg(second).arg(date.year());
}

// An unreadable date is returned as it came. Units are cut, not rounded: 119 minutes reads as 1
// hour. At 1500 minutes the hours branch no longer applies, so the text is 1 day ago with withDays
// set and a calendar date without it.
QString relativeText(const QString& iso, const QDateTime& now, const CountedText& counted, bool withDays,
                     DateOrder order)
{
    const QDateTime time = readSessionTime(iso);
    if (!time.isValid())
        return iso;
    // A clock behind the backend's reads as just now, not as a negative age.
    const qint64 minutes = std::max<qint64>(0, time.msecsTo(now) / 60000);
    if (minutes < 60)
        return counted(u"formatters.relativeTimeMinutesAgo"_s, minutes);
    if (minutes / 60 < 24)
        return counted(u"formatters.relativeTimeHoursAgo"_s, minutes / 60);
    if (withDays && minutes / (60 * 24) < 7)
        return counted(u"formatters.relativeTimeDaysAgo"_s, minutes / (60 * 24));
    return calendarDate(time, order);
}

} // namespace

QList<SessionListResponse> filterSessions(const QList<SessionListResponse>& sessions, const QString& query,
                                          AssistantHistoryFilter filter)
{
    QList<SessionListResponse> kept;
    const QString folded = query.toLower();
    for (const SessionListResponse& session : sessions) {
        // The query is tested for emptiness after folding and is not trimmed, so a query of one
        // space keeps only titles with a space.
        if (!folded.isEmpty() && !session.title.toLower().contains(folded))
            continue;
        if (statusKept(session.status, filter))
            kept.append(session);
    }
    return kept;
}

QDateTime readSessionTime(const QString& iso)
{
    // An invalid result is how callers learn of an unreadable date. A text without an offset is
    // taken as local time.
    if (iso.isEmpty())
        return {};
    QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(iso, Qt::ISODate);
    return time;
}

QList<SessionGroup> groupSessions(const QList<SessionListResponse>& sessions, const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    // The bounds are instants counted back from local midnight. With now on a Wednesday at 10:00,
    // a session from Tuesday 15:00 goes under yesterday and one from the Friday before under
    // thisWeek. A time ahead of now goes under today.
    const QDateTime today(local.date(), QTime(0, 0), local.timeZone());
    const QDateTime yesterdayStart = today.addSecs(-86400);
    const QDateTime weekStart = today.addSecs(-604800);
    // The entries must stand in the order of SessionDateGroup, because the loop uses the enum
    // value as the index.
    QList<SessionGroup> groups{{SessionDateGroup::today, {}},
                               {SessionDateGroup::yesterday, {}},
                               {SessionDateGroup::thisWeek, {}},
                               {SessionDateGroup::older, {}}};
    for (const SessionListResponse& session : sessions) {
        const QDateTime time = readSessionTime(session.updatedAt);
        SessionDateGroup group = SessionDateGroup::older;
        if (time.isValid()) {
            if (time > today)
                group = SessionDateGroup::today;
            else if (time > yesterdayStart)
                group = SessionDateGroup::yesterday;
            else if (time > weekStart)
                group = SessionDateGroup::thisWeek;
        }
        groups[int(group)].sessions.append(session);
    }
    // Empty groups can go only after the loop, since removing one shifts the positions the index
    // relies on.
    groups.removeIf([](const SessionGroup& group) { return group.sessions.isEmpty(); });
    return groups;
}

QString sessionGroupKey(SessionDateGroup group)
{
    switch (group) {
    case SessionDateGroup::today: return u"assistant.today"_s;
    case SessionDateGroup::yesterday: return u"assistant.yesterday"_s;
    case SessionDateGroup::thisWeek: return u"assistant.thisWeek"_s;
    case SessionDateGroup::older: break;
    }
    return u"assistant.older"_s;
}

// Hour 11 is still morning, 12 to 17 are afternoon and 18 onwards is evening; the hours after
// midnight count as morning.
QString greetingKey(int hour)
{
    if (hour < 12)
        return u"assistant.greetingMorning"_s;
    if (hour < 18)
        return u"assistant.greetingAfternoon"_s;
    return u"assistant.greetingEvening"_s;
}

// Differs from sessionDateLine in two ways: a session three days old reads as days ago here but as
// a date there, and 5 March 2024 is 3/5/2024 here but 5/3/2024 there.
QString sessionCardTime(const QString& iso, const QDateTime& now, const CountedText& counted)
{
    return relativeText(iso, now, counted, true, DateOrder::monthFirst);
}

QString sessionDateLine(const QString& iso, const QDateTime& now, const CountedText& counted)
{
    return relativeText(iso, now, counted, false, DateOrder::dayFirst);
}

QString shownSessionTitle(const QString& title)
{
    if (title.size() <= shownTitleLength)
        return title;
    // When the last unit that fits is the first half of a surrogate pair, the cut moves to 499 so
    // that the pair is dropped whole. The size check above makes this index valid.
    const qsizetype cut = title.at(shownTitleLength - 1).isHighSurrogate() ? shownTitleLength - 1 : shownTitleLength;
    return title.left(cut);
}

} // namespace korvel
