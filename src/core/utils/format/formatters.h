#pragma once

#include "core/platform/clock.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

// Looks up a translation key in the current locale with its placeholders
// replaced by the named arguments; the localization layer supplies it.
using NamedTextLookup = std::function<QString(const QString& key, const QMap<QString, QString>& arguments)>;
// Looks up a counted translation key in the current locale: the form the
// language's plural rules give `count`, with the placeholders replaced by
// the named arguments.
using CountedTextLookup =
    std::function<QString(const QString& key, qint64 count, const QMap<QString, QString>& arguments)>;

// Display texts of dates, times, durations, speeds and relative times.
class Formatters final {
public:
    // Only formatRelativeTime reads `counted`.
    Formatters(QLocale locale, NamedTextLookup tr, std::shared_ptr<const Clock> clock,
               CountedTextLookup counted = {});

    // The locale's abbreviated-month date ("Dec 17, 2026" in en_US).
    QString formatDate(const QDateTime& dateTime) const;
    // The locale's hour and minute, 12- or 24-hour as the locale has it.
    QString formatTime(const QDateTime& dateTime) const;
    QString formatDateTime(const QDateTime& dateTime) const;
    // An ISO-8601 text shown in local time; the text itself when it does not parse.
    QString formatTimestampDateTime(const QString& iso) const;
    // "HH:mm" in local time; the text itself when it does not parse.
    QString formatTimestampTime(const QString& iso) const;
    QString formatDuration(Microseconds duration) const;
    // Throws std::logic_error when built without a counted lookup.
    QString formatRelativeTime(const QDateTime& dateTime) const;
    // Units of 1024 written B/s, KB/s, MB/s and GB/s.
    static QString formatSpeed(qint64 bytesPerSecond);

private:
    QString countText(const QString& key, qint64 count) const;

    QLocale m_locale;
    NamedTextLookup m_tr;
    CountedTextLookup m_counted;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel
