#pragma once

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The records the settings pages hand their views, typed so the views are
// checked against them.

// A section of the sidebar.
class SettingsSectionEntry {
    Q_GADGET
    QML_VALUE_TYPE(settingsSectionEntry)
    QML_UNCREATABLE("Made by the settings screen")
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString labelKey MEMBER labelKey)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString name;
    QString labelKey;
    QString icon;
    bool operator==(const SettingsSectionEntry&) const = default;
};

// A setting found by the search, under its section.
class SettingsSearchHit {
    Q_GADGET
    QML_VALUE_TYPE(settingsSearchHit)
    QML_UNCREATABLE("Made by the settings screen")
    Q_PROPERTY(QString section MEMBER section)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString sectionLabel MEMBER sectionLabel)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString section;
    QString label;
    QString sectionLabel;
    QString icon;
    bool operator==(const SettingsSearchHit&) const = default;
};

// A country the downloads can appear to come from.
class SettingsCountryChoice {
    Q_GADGET
    QML_VALUE_TYPE(settingsCountryChoice)
    QML_UNCREATABLE("Made by the network page")
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString title MEMBER title)
public:
    QString code;
    QString title;
    bool operator==(const SettingsCountryChoice&) const = default;
};

// A legal or contact link of the About page.
class SettingsAboutLink {
    Q_GADGET
    QML_VALUE_TYPE(settingsAboutLink)
    QML_UNCREATABLE("Made by the About page")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString titleKey MEMBER titleKey)
    Q_PROPERTY(QString url MEMBER url)
public:
    QString key;
    QString icon;
    QString titleKey;
    QString url;
    bool operator==(const SettingsAboutLink&) const = default;
};

// The entries of a drop-down: the values and, at the same places, what
// each reads as.
class SettingsChoiceList {
    Q_GADGET
    QML_VALUE_TYPE(settingsChoiceList)
    QML_UNCREATABLE("Made by a settings page")
    Q_PROPERTY(QList<QString> values MEMBER values)
    Q_PROPERTY(QList<QString> labels MEMBER labels)
public:
    QStringList values;
    QStringList labels;
    void append(const QString& value, const QString& label)
    {
        values.append(value);
        labels.append(label);
    }
    bool operator==(const SettingsChoiceList&) const = default;
};

} // namespace korvel
