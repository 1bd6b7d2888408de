#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One choice of an advanced options dropdown: what it stands for and its label.
class ConfigChoice {
    Q_GADGET
    QML_VALUE_TYPE(configChoice)
    QML_UNCREATABLE("Made by the advanced options panel")
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
public:
    QString value;
    QString label;
    bool operator==(const ConfigChoice&) const = default;
};

// A subtitle track's chip.
class ConfigSubtitleChip {
    Q_GADGET
    QML_VALUE_TYPE(configSubtitleChip)
    QML_UNCREATABLE("Made by the advanced options panel")
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString label;
    bool selected = false;
    bool operator==(const ConfigSubtitleChip&) const = default;
};

// A group of subtitle tracks (the originals, the automatic captions, their
// translations): its title and icon, how many are picked, the chips shown
// and the pill that shows all or fewer (empty when all fit).
class ConfigSubtitleGroup {
    Q_GADGET
    QML_VALUE_TYPE(configSubtitleGroup)
    QML_UNCREATABLE("Made by the advanced options panel")
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(int selectedCount MEMBER selectedCount)
    Q_PROPERTY(QList<korvel::ConfigSubtitleChip> chips MEMBER chips)
    Q_PROPERTY(QString pill MEMBER pill)
public:
    QString title;
    QString icon;
    int selectedCount = 0;
    QList<ConfigSubtitleChip> chips;
    QString pill;
    bool operator==(const ConfigSubtitleGroup&) const = default;
};

} // namespace korvel
