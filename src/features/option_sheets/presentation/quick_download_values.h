#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A quality row of the quick download sheet: its title, the tag and size
// beside it, and whether it is picked and can be.
class QuickQualityRowValues {
    Q_GADGET
    QML_VALUE_TYPE(quickQualityRowValues)
    QML_UNCREATABLE("Made by the quick download sheet")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString tag MEMBER tag)
    Q_PROPERTY(QString trailing MEMBER trailing)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool enabled MEMBER enabled)
public:
    QString key; // the row's object name
    QString title;
    QString tag;
    QString trailing;
    bool selected = false;
    bool enabled = false;
    bool operator==(const QuickQualityRowValues&) const = default;
};

// An entry of the sheet's format menu, or a divider between its groups.
class QuickFormatMenuItem {
    Q_GADGET
    QML_VALUE_TYPE(quickFormatMenuItem)
    QML_UNCREATABLE("Made by the quick download sheet")
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool divider MEMBER divider)
public:
    QString value;
    QString label;
    QString key; // the entry's object name
    bool selected = false;
    bool divider = false;
    bool operator==(const QuickFormatMenuItem&) const = default;
};

} // namespace korvel
