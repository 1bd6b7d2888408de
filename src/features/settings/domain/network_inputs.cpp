/*
 * Turns text typed into the network settings dialogs into checked values, and stored values into
 * text a dialog can show. The number parsers share one digit reader and add their own ranges, so a
 * caller gets a value in range or none. The proxy field and the rotation draft both compare input
 * with the masked form of what they already hold before they refuse text that contains the mask.
 */
#include "features/settings/domain/network_inputs.h"

#include "core/utils/url/proxy_url_text.h"

#include <QTime>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
// A URL that still holds the mask of a shown password: no password anyone typed.
bool holdsMask(const QString& text) { return text.contains(u"\u2022\u2022\u2022\u2022"_s); }

// Accepts the digits 0 to 9 alone, so a sign, an inner blank or a digit of another script gives
// none. The callers pass at most six digits, which keeps the sum far inside an int.
std::optional<int> decimal(QStringView text, qsizetype maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}
} // namespace

std::optional<int> parseQuietHoursBandwidth(const QString& text)
{
    const std::optional<int> value = decimal(QStringView(text).trimmed(), 6);
    if (!value || *value < 64 || *value > 102400)
        return std::nullopt;
    return value;
}

std::optional<int> parseClockField(const QString& text, int min, int max)
{
    const std::optional<int> value = decimal(QStringView(text).trimmed(), 2);
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return value;
}

std::optional<int> minuteOfDayFromFields(const QString& hour, const QString& minute, bool twelveHour, bool pm)
{
    const std::optional<int> h = twelveHour ? parseClockField(hour, 1, 12) : parseClockField(hour, 0, 23);
    const std::optional<int> m = parseClockField(minute, 0, 59);
    if (!h || !m)
        return std::nullopt;
    // The remainder turns hour 12 into 0 before the half day is added: 12:05 AM gives 5, 12:05 PM
    // gives 725 and 11:30 PM gives 1410.
    const int hourOfDay = twelveHour ? (*h % 12) + (pm ? 12 : 0) : *h;
    return hourOfDay * 60 + *m;
}

bool usesTwelveHourClock(const QLocale& locale)
{
    return locale.timeFormat(QLocale::ShortFormat).contains("ap"_L1, Qt::CaseInsensitive);
}

QString formatMinuteOfDay(int minute, const QLocale& locale)
{
    // C++ keeps the sign of a remainder, so 1440 is added and the remainder taken again: -30
    // becomes 1410, the time 23:30, and 1440 becomes 0.
    const int ofDay = ((minute % 1440) + 1440) % 1440;
    return locale.toString(QTime(ofDay / 60, ofDay % 60), QLocale::ShortFormat);
}

const QList<GeoBypassCountry>& geoBypassCountries()
{
    static const QList<GeoBypassCountry> countries = {
        {u"US"_s, u"settingsNetwork.countryUs"_s}, {u"GB"_s, u"settingsNetwork.countryGb"_s},
        {u"DE"_s, u"settingsNetwork.countryDe"_s}, {u"JP"_s, u"settingsNetwork.countryJp"_s},
        {u"KR"_s, u"settingsNetwork.countryKr"_s}, {u"FR"_s, u"settingsNetwork.countryFr"_s},
        {u"CA"_s, u"settingsNetwork.countryCa"_s}, {u"AU"_s, u"settingsNetwork.countryAu"_s},
        {u"IN"_s, u"settingsNetwork.countryIn"_s}, {u"BR"_s, u"settingsNetwork.countryBr"_s},
    };
    return countries;
}

ProxyInput proxyToSave(const QString& input, const std::optional<QString>& stored)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return {true, std::nullopt};
    // This has to come before the mask check below, which would refuse the unchanged prefilled
    // text.
    if (stored && trimmed == maskProxyCredentials(*stored))
        return {true, stored};
    const std::optional<QString> normalized = normalizeProxyUrl(trimmed);
    if (!normalized || holdsMask(*normalized))
        return {};
    return {true, normalized};
}

ProxyRotationDraft::ProxyRotationDraft(const QStringList& stored)
{
    // Of two entries that normalise to the same URL, the first keeps its place.
    for (const QString& entry : stored)
        if (const std::optional<QString> normalized = normalizeProxyUrl(entry); normalized && !m_entries.contains(*normalized))
            m_entries.append(*normalized);
}

QStringList ProxyRotationDraft::shown() const
{
    QStringList masked;
    masked.reserve(m_entries.size());
    for (const QString& entry : m_entries)
        masked.append(maskProxyCredentials(entry));
    return masked;
}

bool ProxyRotationDraft::add(const QString& text)
{
    const std::optional<QString> normalized = normalizeProxyUrl(text);
    if (!normalized)
        return false;
    // The masked form is tested ahead of the mask check, so typing a shown entry again succeeds
    // without a change instead of being refused.
    if (m_entries.contains(*normalized) || shown().contains(*normalized))
        return true;
    if (holdsMask(*normalized))
        return false;
    m_entries.append(*normalized);
    return true;
}

void ProxyRotationDraft::remove(qsizetype index)
{
    // Positions are those of shown(), which masks the entries one for one; an index outside the
    // list is ignored.
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

} // namespace korvel
