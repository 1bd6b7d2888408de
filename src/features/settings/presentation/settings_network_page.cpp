/*
 * Turns typed network settings into stored values and back. Times are minutes of the day, and
 * input the domain parsers refuse becomes -1 for QML. The proxy is shown masked, and the rotation
 * list is edited in a draft that reaches the settings only through saveRotation. Writes go to
 * SettingsNotifier::setValue, and the notifier's stateChanged comes back as proxyChanged.
 */
#include "features/settings/presentation/settings_network_page.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/url/proxy_url_text.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_view_values.h"

#include <QVariant>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
// Brings a minute into 0 to 1439. In C++ the remainder keeps the sign of its left side, so -30
// stays -30 and becomes 1410 once a day is added; for 30 the last remainder takes 1470 back to 30.
int ofDay(int minute) { return ((minute % 1440) + 1440) % 1440; }
} // namespace

SettingsNetworkPage::SettingsNetworkPage(std::shared_ptr<SettingsNotifier> settings, QLocale locale,
                                         bool offersGeoBypass, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_locale(std::move(locale))
    , m_twelveHour(usesTwelveHourClock(m_locale))
    , m_offersGeoBypass(offersGeoBypass)
{
    if (!m_settings)
        throw std::invalid_argument("SettingsNetworkPage needs the settings");
    // stateChanged does not say what changed, so proxyChanged also fires when another setting did.
    connect(m_settings.get(), &SettingsNotifier::stateChanged, this, &SettingsNetworkPage::proxyChanged);
}

QString SettingsNetworkPage::timeText(int minuteOfDay) const { return formatMinuteOfDay(minuteOfDay, m_locale); }

QString SettingsNetworkPage::hourField(int minuteOfDay) const
{
    const int hour = ofDay(minuteOfDay) / 60;
    if (!m_twelveHour)
        return QString::number(hour);
    // Minutes 0 and 720 both read 12, and 780 is hour 13 and reads 1; afternoon() tells the halves
    // of the day apart.
    return QString::number(hour % 12 == 0 ? 12 : hour % 12);
}

QString SettingsNetworkPage::minuteField(int minuteOfDay) const
{
    // Minute 545 leaves 5, shown as 05.
    return QString::number(ofDay(minuteOfDay) % 60).rightJustified(2, u'0');
}

bool SettingsNetworkPage::afternoon(int minuteOfDay) const { return ofDay(minuteOfDay) >= 720; }

int SettingsNetworkPage::minuteFromFields(const QString& hour, const QString& minute, bool pm) const
{
    return minuteOfDayFromFields(hour, minute, m_twelveHour, pm).value_or(-1);
}

int SettingsNetworkPage::bandwidthFromField(const QString& text) const
{
    return parseQuietHoursBandwidth(text).value_or(-1);
}

QString SettingsNetworkPage::proxyShown() const
{
    const std::optional<QString>& proxy = m_settings->state().proxyUrl;
    return proxy ? maskProxyCredentials(*proxy) : QString();
}

bool SettingsNetworkPage::hasProxy() const { return m_settings->state().proxyUrl.has_value(); }

bool SettingsNetworkPage::saveProxy(const QString& text)
{
    // The field opens with the masked URL, so the stored one is passed along with the typed text.
    const ProxyInput input = proxyToSave(text, m_settings->state().proxyUrl);
    if (!input.accepted)
        return false;
    // An accepted input may hold no value, which is sent as an invalid QVariant. A value equal to
    // the stored one starts no write, yet the dialog still gets true.
    if (input.value != m_settings->state().proxyUrl)
        m_settings->setValue(Settings::proxyUrl.key, input.value ? QVariant(*input.value) : QVariant());
    return true;
}

void SettingsNetworkPage::clearProxy() { m_settings->setValue(Settings::proxyUrl.key, QVariant()); }

void SettingsNetworkPage::openRotation()
{
    // Starts again from the stored list, so edits left unsaved at an earlier opening are dropped.
    m_rotation = ProxyRotationDraft(m_settings->state().proxyList);
    Q_EMIT rotationChanged();
}

bool SettingsNetworkPage::addRotationEntry(const QString& text)
{
    if (!m_rotation.add(text))
        return false;
    Q_EMIT rotationChanged();
    return true;
}

void SettingsNetworkPage::removeRotationEntry(int index)
{
    m_rotation.remove(index);
    Q_EMIT rotationChanged();
}

void SettingsNetworkPage::saveRotation()
{
    if (m_rotation.entries() != m_settings->state().proxyList)
        m_settings->setValue(Settings::proxyList.key, m_rotation.entries());
}

QVariantList SettingsNetworkPage::countries() const
{
    QVariantList choices;
    for (const GeoBypassCountry& country : geoBypassCountries())
        choices.append(QVariant::fromValue(SettingsCountryChoice{
            country.code, AppLocalizations::tr(country.nameKey) + u" ("_s + country.code + u')'}));
    return choices;
}

void SettingsNetworkPage::chooseCountry(const QString& code)
{
    // An empty code is sent as an invalid QVariant, the same form clearProxy uses for no value.
    m_settings->setValue(Settings::geoBypassCountry.key, code.isEmpty() ? QVariant() : QVariant(code));
}

} // namespace korvel
