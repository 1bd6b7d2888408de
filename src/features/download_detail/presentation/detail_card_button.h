#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A button of a status card as its view draws it.
class DetailCardButton {
    Q_GADGET
    QML_VALUE_TYPE(detailCardButton)
    QML_UNCREATABLE("Made by a status card")
    Q_PROPERTY(QString label MEMBER label)
    // A Material Icons glyph name.
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool primary MEMBER primary)
    Q_PROPERTY(bool destructive MEMBER destructive)
public:
    QString label;
    QString icon;
    bool primary = false;
    bool destructive = false;
    bool operator==(const DetailCardButton&) const = default;
};

} // namespace korvel
