#pragma once

#include "core/network/backend_dtos.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace korvel {

enum class AssistantHistoryFilter { all, active, escalated };

// The summaries whose title holds the query (case folded, as a plain
// substring; an empty query passes all) and whose status the filter keeps.
QList<SessionListResponse> filterSessions(const QList<SessionListResponse>& sessions, const QString& query,
                                          AssistantHistoryFilter filter);

enum class SessionDateGroup { today, yesterday, thisWeek, older };

struct SessionGroup {
    SessionDateGroup group;
    QList<SessionListResponse> sessions;
};

// The summaries by the day of `updatedAt` against local midnight of `now`,
// newest group first, empty groups left out, the list's order kept within a
// group. An unreadable date goes under older.
QList<SessionGroup> groupSessions(const QList<SessionListResponse>& sessions, const QDateTime& now);

// The translation key of a group's header.
QString sessionGroupKey(SessionDateGroup group);

// The greeting's translation key for a local hour.
QString greetingKey(int hour);

// The form a counted key takes for a count in the current language.
using CountedText = std::function<QString(const QString& key, qint64 count)>;

// An ISO 8601 text; invalid when it does not read.
QDateTime readSessionTime(const QString& iso);

// A session card's time: minutes, hours and days ago, then month/day/year.
QString sessionCardTime(const QString& iso, const QDateTime& now, const CountedText& counted);
// The date line of a session's details: minutes and hours ago, then day/month/year.
QString sessionDateLine(const QString& iso, const QDateTime& now, const CountedText& counted);

// A session's title as the views show it, on one or two elided lines: at
// most 500 UTF-16 units, never half a character. Laying out a title of a
// megabyte to show its first words held the window for a second.
QString shownSessionTitle(const QString& title);
inline constexpr qsizetype shownTitleLength = 500;

} // namespace korvel
