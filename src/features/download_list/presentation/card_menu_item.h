#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One entry of a card or row menu as its view draws it: an action, a
// divider, or a submenu holding entries of its own kind.
class CardMenuItem {
    Q_GADGET
    QML_VALUE_TYPE(cardMenuItem)
    QML_UNCREATABLE("Made by the card menus")
    // "action", "group", "divider", "priority", "priorityChoice", "playlist" or "playlistAction".
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)
    // "muted", "danger" or "accent".
    Q_PROPERTY(QString iconRole MEMBER iconRole)
    Q_PROPERTY(bool destructive MEMBER destructive)
    Q_PROPERTY(bool checked MEMBER checked)
    Q_PROPERTY(QList<korvel::CardMenuItem> children MEMBER children)
public:
    QString kind;
    QString key;
    QString name;
    QString label;
    QString icon;
    QString iconRole;
    bool destructive = false;
    bool checked = false;
    QList<CardMenuItem> children;
    // Defaulted where the type is complete: Qt's type traits cannot settle an
    // inline one for a type that holds a list of itself.
    bool operator==(const CardMenuItem&) const;
};

} // namespace korvel
