/*
 * Builds display text from dates, durations, counts and speeds. Date and time patterns come from
 * the locale, while the words around numbers come from the lookups passed to the constructor.
 * Relative times are measured against the injected clock and fall back to a plain date once they
 * lie far enough in the past.
 */
#include "core/utils/format/formatters.h"

#include <QRegularExpression>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The locale's long date without its weekday and with the short month name.
QString abbreviatedMonthPattern(const QLocale& locale)
{
    // Needs three or four d's, so the day number survives: "dddd, MMMM d, yyyy" loses "dddd, "
    // here and ends as "MMM d, yyyy".
    static const QRegularExpression weekday(u"d{3,4}[,.]?\\s*"_s);
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.remove(weekday);
    pattern.replace(u"MMMM"_s, u"MMM"_s);
    return pattern.trimmed();
}

// Text without a UTC offset is read as local time already; text with "Z" or an offset is
// converted.
std::optional<QDateTime> parseIso(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

} // namespace

Formatters::Formatters(QLocale locale, NamedTextLookup tr, std::shared_ptr<const Clock> clock,
                       CountedTextLookup counted)
    : m_locale(std::move(locale))
    , m_tr(std::move(tr))
    , m_counted(std::move(counted))
    , m_clock(std::move(clock))
{
}

QString Formatters::formatDate(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime.date(), abbreviatedMonthPattern(m_locale));
}

QString Formatters::formatTime(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime.time(), m_locale.timeFormat(QLocale::ShortFormat));
}

QString Formatters::formatDateTime(const QDateTime& dateTime) const
{
    return formatDate(dateTime) + QLatin1Char(' ') + formatTime(dateTime);
}

QString Formatters::formatTimestampDateTime(const QString& iso) const
{
    const auto local = parseIso(iso);
    return local ? formatDateTime(*local) : iso;
}

QString Formatters::formatTimestampTime(const QString& iso) const
{
    const auto local = parseIso(iso);
    // A fixed 24-hour pattern whatever the locale, unlike `formatTime`.
    return local ? local->toString(u"HH:mm"_s) : iso;
}

QString Formatters::formatDuration(Microseconds duration) const
{
    using namespace std::chrono;
    // Hours are not wrapped into days, so 26 hours stay 26, while minutes and seconds are
    // remainders: 3725 s gives 1, 2 and 5.
    const qint64 hours = duration_cast<std::chrono::hours>(duration).count();
    const qint64 minutes = duration_cast<std::chrono::minutes>(duration).count() % 60;
    const qint64 seconds = duration_cast<std::chrono::seconds>(duration).count() % 60;
    const QMap<QString, QString> arguments{{u"h"_s, QString::number(hours)},
                                           {u"m"_s, QString::number(minutes)},
                                           {u"s"_s, QString::number(seconds)}};
    if (hours > 0)
        return m_tr(u"formatters.durationHms"_s, arguments);
    // 59 s uses the seconds-only text, and 60 s moves on to minutes and seconds with a 0 for the
    // seconds.
    if (minutes < 1)
        return m_tr(u"formatters.durationS"_s, arguments);
    return m_tr(u"formatters.durationMs"_s, arguments);
}

QString Formatters::countText(const QString& key, qint64 count) const
{
    // The count is passed twice: as a number to select the plural form, and as text to fill the
    // placeholder.
    return m_counted(key, count, {{u"count"_s, QString::number(count)}});
}

QString Formatters::formatRelativeTime(const QDateTime& dateTime) const
{
    using namespace std::chrono;
    // Checked first because calling an empty std::function would throw a less telling
    // std::bad_function_call.
    if (!m_counted)
        throw std::logic_error("Formatters::formatRelativeTime needs a counted text lookup");
    const Instant now = m_clock->now();
    const Instant then = fromDateTime(dateTime);
    const bool future = then > now;
    // Subtracted in the direction that keeps it non-negative; the units below then truncate, so 47
    // hours count as 1 day.
    const Microseconds d = future ? then - now : now - then;
    const qint64 days = duration_cast<std::chrono::days>(d).count();
    const qint64 hours = duration_cast<std::chrono::hours>(d).count();
    const qint64 minutes = duration_cast<std::chrono::minutes>(d).count();
    // Only past times turn into a date, from 31 full days on; a future time stays a day count
    // however distant.
    if (!future && days > 30)
        return formatDate(dateTime);
    if (days > 0)
        return countText(future ? u"formatters.relativeTimeInDays"_s : u"formatters.relativeTimeDaysAgo"_s, days);
    if (hours > 0)
        return countText(future ? u"formatters.relativeTimeInHours"_s : u"formatters.relativeTimeHoursAgo"_s, hours);
    if (minutes > 0)
        return countText(future ? u"formatters.relativeTimeInMinutes"_s : u"formatters.relativeTimeMinutesAgo"_s,
                         minutes);
    // Reached for less than a full minute in either direction.
    return m_tr(u"formatters.relativeTimeJustNow"_s, {});
}

// Below 1024 the number is whole, above it has two decimals: 1023 gives "1023 B/s" and 1536 gives
// "1.50 KB/s". QString::number ignores the locale, so the decimal sign is a point everywhere.
QString Formatters::formatSpeed(qint64 bytesPerSecond)
{
    constexpr double kib = 1024.0;
    const double n = double(bytesPerSecond);
    if (bytesPerSecond < 1024)
        return QString::number(bytesPerSecond) + u" B/s"_s;
    if (n < kib * kib)
        return QString::number(n / kib, 'f', 2) + u" KB/s"_s;
    if (n < kib * kib * kib)
        return QString::number(n / (kib * kib), 'f', 2) + u" MB/s"_s;
    return QString::number(n / (kib * kib * kib), 'f', 2) + u" GB/s"_s;
}

} // namespace korvel
