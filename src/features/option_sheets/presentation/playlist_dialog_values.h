#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A playlist the "add to playlist" dialog offers, with how many items it has.
class PlaylistChoice {
    Q_GADGET
    QML_VALUE_TYPE(playlistChoice)
    QML_UNCREATABLE("Made by the add to playlist dialog")
    Q_PROPERTY(QString playlistId MEMBER playlistId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(int count MEMBER count)
public:
    QString playlistId;
    QString title;
    int count = 0;
    bool operator==(const PlaylistChoice&) const = default;
};

// A download the "add downloads to playlist" dialog lists, and whether it
// is picked.
class PlaylistDownloadPick {
    Q_GADGET
    QML_VALUE_TYPE(playlistDownloadPick)
    QML_UNCREATABLE("Made by the add downloads to playlist dialog")
    Q_PROPERTY(double id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool picked MEMBER picked)
public:
    double id = 0; // the download id, a number as QML holds it
    QString title;
    bool picked = false;
    bool operator==(const PlaylistDownloadPick&) const = default;
};

} // namespace korvel
