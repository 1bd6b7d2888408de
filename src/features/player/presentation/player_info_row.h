#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A line of the players' information panels: what it names and its value.
class PlayerInfoRow {
    Q_GADGET
    QML_VALUE_TYPE(playerInfoRow)
    QML_UNCREATABLE("Made by the players")
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
public:
    QString label;
    QString value;
    bool operator==(const PlayerInfoRow&) const = default;
};

// A titled group of the media information dialog.
class MediaInfoSection {
    Q_GADGET
    QML_VALUE_TYPE(mediaInfoSection)
    QML_UNCREATABLE("Made by the video player")
    // A translation key.
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString icon MEMBER icon)
    // Labels are translation keys.
    Q_PROPERTY(QList<korvel::PlayerInfoRow> rows MEMBER rows)
public:
    QString title;
    QString icon;
    QList<PlayerInfoRow> rows;
    bool operator==(const MediaInfoSection&) const = default;
};

} // namespace korvel
