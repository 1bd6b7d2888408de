#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A tab of the download manager: its label, the count its badge shows and
// whether it is the one selected.
class HomeManagerTab {
    Q_GADGET
    QML_VALUE_TYPE(homeManagerTab)
    QML_UNCREATABLE("Made by the download manager")
    Q_PROPERTY(QString labelKey MEMBER labelKey)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(bool current MEMBER current)
    Q_PROPERTY(bool showsBadge MEMBER showsBadge)
public:
    QString labelKey;
    int count = 0;
    bool current = false;
    bool showsBadge = false;
    bool operator==(const HomeManagerTab&) const = default;
};

// A sort order the sort menu offers: its SortOption and label.
class HomeSortOption {
    Q_GADGET
    QML_VALUE_TYPE(homeSortOption)
    QML_UNCREATABLE("Made by the download manager")
    Q_PROPERTY(int value MEMBER value)
    Q_PROPERTY(QString labelKey MEMBER labelKey)
public:
    int value = 0;
    QString labelKey;
    bool operator==(const HomeSortOption&) const = default;
};

// An entry of the manager's batch or history overflow menu: the action it
// runs, its label and icon, and the count its label names (-1 for none).
class HomeMenuEntry {
    Q_GADGET
    QML_VALUE_TYPE(homeMenuEntry)
    QML_UNCREATABLE("Made by the download manager")
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString labelKey MEMBER labelKey)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(int count MEMBER count)
public:
    QString action;
    QString labelKey;
    QString icon;
    int count = -1;
    bool operator==(const HomeMenuEntry&) const = default;
};

} // namespace korvel
