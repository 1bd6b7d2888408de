#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The quiet-hours limit typed in its dialog: a decimal number of KB/s from
// 64 to 102400, blanks around it allowed; none for anything else.
std::optional<int> parseQuietHoursBandwidth(const QString& text);

// One field of the time dialog: one or two decimal digits from min to max.
std::optional<int> parseClockField(const QString& text, int min, int max);
// The minute of the day the time dialog's fields give; on a twelve-hour
// clock the hour runs 1..12 and `pm` tells the half of the day.
std::optional<int> minuteOfDayFromFields(const QString& hour, const QString& minute, bool twelveHour, bool pm);
// Whether the locale writes times with AM/PM (its short time format holds "AP").
bool usesTwelveHourClock(const QLocale& locale);
// A minute of the day in the locale's short time format.
QString formatMinuteOfDay(int minute, const QLocale& locale);

// The countries offered for the geo bypass, after the automatic choice.
struct GeoBypassCountry {
    QString code;
    QString nameKey;
};
const QList<GeoBypassCountry>& geoBypassCountries();

// What the proxy dialog's Save makes of the field. The field is prefilled
// with the stored URL masked, so an unchanged field keeps the stored URL and
// its password; a blank field clears the proxy, and a changed URL that still
// holds the mask is refused (the mask is no password).
struct ProxyInput {
    bool accepted = false;
    std::optional<QString> value;
};
ProxyInput proxyToSave(const QString& input, const std::optional<QString>& stored);

// The proxy rotation list while its dialog is open: the stored entries that
// still pass the proxy check, in order, with their passwords, which never
// leave this object but through `entries`; the dialog shows `shown`.
class ProxyRotationDraft final {
public:
    explicit ProxyRotationDraft(const QStringList& stored = {});

    const QStringList& entries() const { return m_entries; }
    QStringList shown() const;
    // False when the text is no proxy URL or holds the mask of another
    // entry's password; an entry already in the list (or its masked form, as
    // shown) is not added twice.
    bool add(const QString& text);
    void remove(qsizetype index);

private:
    QStringList m_entries;
};

} // namespace korvel
