#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The widths the automation row's controls take, in pixels.
class AutomationRowWidths {
    Q_GADGET
    QML_VALUE_TYPE(automationRowWidths)
    QML_UNCREATABLE("Made by the automation row")
    Q_PROPERTY(double media MEMBER media)
    Q_PROPERTY(double format MEMBER format)
    Q_PROPERTY(double quality MEMBER quality)
    Q_PROPERTY(double location MEMBER location)
    Q_PROPERTY(double advanced MEMBER advanced)
public:
    double media = 0;
    double format = 0;
    double quality = 0;
    double location = 0;
    double advanced = 0;
    bool operator==(const AutomationRowWidths&) const = default;
};

// The captions before the controls' values; all empty when they are hidden.
class AutomationRowCaptions {
    Q_GADGET
    QML_VALUE_TYPE(automationRowCaptions)
    QML_UNCREATABLE("Made by the automation row")
    Q_PROPERTY(QString media MEMBER media)
    Q_PROPERTY(QString format MEMBER format)
    Q_PROPERTY(QString quality MEMBER quality)
    Q_PROPERTY(QString location MEMBER location)
public:
    QString media;
    QString format;
    QString quality;
    QString location;
    bool operator==(const AutomationRowCaptions&) const = default;
};

} // namespace korvel
