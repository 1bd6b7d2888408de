#pragma once

#include "features/settings/domain/network_inputs.h"

#include <QLocale>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class SettingsNotifier;

// The network block of the advanced page: the times and the limit of the
// quiet hours as typed, the proxy and its rotation list (whose passwords
// reach the view only masked) and the geo bypass countries. Every value is
// written through the settings notifier.
class SettingsNetworkPage final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each advanced page by SettingsScreenServices")
    Q_PROPERTY(bool twelveHourClock READ twelveHourClock CONSTANT)
    Q_PROPERTY(bool offersGeoBypass READ offersGeoBypass CONSTANT)
    Q_PROPERTY(QString proxyShown READ proxyShown NOTIFY proxyChanged)
    Q_PROPERTY(QList<QString> rotationShown READ rotationShown NOTIFY rotationChanged)
public:
    // `locale` decides how times read and whether they are typed with AM/PM;
    // `offersGeoBypass` whether the brand shows the geo bypass.
    SettingsNetworkPage(std::shared_ptr<SettingsNotifier> settings, QLocale locale, bool offersGeoBypass,
                        QObject* parent = nullptr);

    bool twelveHourClock() const { return m_twelveHour; }
    bool offersGeoBypass() const { return m_offersGeoBypass; }
    Q_INVOKABLE QString timeText(int minuteOfDay) const;
    // The time dialog's fields for a minute of the day.
    Q_INVOKABLE QString hourField(int minuteOfDay) const;
    Q_INVOKABLE QString minuteField(int minuteOfDay) const;
    Q_INVOKABLE bool afternoon(int minuteOfDay) const;
    // The minute of the day the fields give, or -1 when they hold none.
    Q_INVOKABLE int minuteFromFields(const QString& hour, const QString& minute, bool pm) const;
    // The quiet-hours limit typed, or -1 when the dialog refuses it.
    Q_INVOKABLE int bandwidthFromField(const QString& text) const;

    // The proxy masked, empty when none is set.
    QString proxyShown() const;
    Q_INVOKABLE bool hasProxy() const;
    // What the proxy dialog's field opens with: the stored URL masked.
    Q_INVOKABLE QString proxyPrefill() const { return proxyShown(); }
    // False when the field holds no proxy URL; the dialog then says so.
    Q_INVOKABLE bool saveProxy(const QString& text);
    Q_INVOKABLE void clearProxy();

    // The rotation dialog's working list, taken from the stored one.
    Q_INVOKABLE void openRotation();
    QStringList rotationShown() const { return m_rotation.shown(); }
    Q_INVOKABLE bool addRotationEntry(const QString& text);
    Q_INVOKABLE void removeRotationEntry(int index);
    Q_INVOKABLE void saveRotation();

    // The country dialog's choices after the automatic one, a SettingsCountryChoice each.
    Q_INVOKABLE QVariantList countries() const;
    Q_INVOKABLE void chooseCountry(const QString& code);

Q_SIGNALS:
    void proxyChanged();
    void rotationChanged();

private:
    std::shared_ptr<SettingsNotifier> m_settings;
    QLocale m_locale;
    bool m_twelveHour;
    bool m_offersGeoBypass;
    ProxyRotationDraft m_rotation;
};

} // namespace korvel
