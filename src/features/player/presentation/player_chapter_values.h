#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A chapter as the players list and draw it: its title, where it starts and
// ends in seconds, and its start as the list shows it.
class PlayerChapter {
    Q_GADGET
    QML_VALUE_TYPE(playerChapter)
    QML_UNCREATABLE("Made by the player")
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(double start MEMBER start)
    Q_PROPERTY(double end MEMBER end)
    Q_PROPERTY(QString startText MEMBER startText)
public:
    QString title;
    double start = 0;
    double end = 0;
    QString startText;
    bool operator==(const PlayerChapter&) const = default;
};

} // namespace korvel
