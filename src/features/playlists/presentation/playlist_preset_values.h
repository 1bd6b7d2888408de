#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A format or quality chip of the playlist preset selector: what picking it
// hands back, its label, whether it is the draft's, and its object name.
class PlaylistPresetChip {
    Q_GADGET
    QML_VALUE_TYPE(playlistPresetChip)
    QML_UNCREATABLE("Made by the playlist preset selector")
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(QString key MEMBER key)
public:
    QString value;
    QString label;
    bool selected = false;
    QString key;
    bool operator==(const PlaylistPresetChip&) const = default;
};

} // namespace korvel
