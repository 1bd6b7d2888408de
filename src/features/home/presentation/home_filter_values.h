#pragma once

#include <QString>
#include <QVariant>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A chip of the filter drawer, or an entry of a row's "More" menu: its
// label, the count after it, its icon or site, and what picking it does
// (a FilterDrawerAction and its value).
class HomeFilterChip {
    Q_GADGET
    QML_VALUE_TYPE(homeFilterChip)
    QML_UNCREATABLE("Made by the download manager")
    Q_PROPERTY(QString labelKey MEMBER labelKey)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString platform MEMBER platform)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(int action MEMBER action)
    Q_PROPERTY(QVariant value MEMBER value)
public:
    QString labelKey;
    QString countText;
    QString icon;
    QString platform;
    bool selected = false;
    int action = 0;
    QVariant value;
    bool operator==(const HomeFilterChip&) const = default;
};

// A row of the filter drawer: its kind, label and icon, its chips and the
// entries of its "More" menu.
class HomeFilterRow {
    Q_GADGET
    QML_VALUE_TYPE(homeFilterRow)
    QML_UNCREATABLE("Made by the download manager")
    Q_PROPERTY(int kind MEMBER kind)
    Q_PROPERTY(QString labelKey MEMBER labelKey)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QList<korvel::HomeFilterChip> chips MEMBER chips)
    Q_PROPERTY(QList<korvel::HomeFilterChip> menu MEMBER menu)
public:
    int kind = 0;
    QString labelKey;
    QString icon;
    QList<HomeFilterChip> chips;
    QList<HomeFilterChip> menu;
    bool operator==(const HomeFilterRow&) const = default;
};

} // namespace korvel
