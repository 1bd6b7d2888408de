#pragma once

#include "features/download_detail/domain/panel_tabs.h"

#include <QMetaObject>
#include <functional>
#include <memory>

class QObject;

namespace korvel {

class PipPlayer;

// Where the tracks tab reads a player's audio and subtitle tracks with their
// languages and titles, and learns that they changed.
class PanelTrackSource {
public:
    virtual ~PanelTrackSource() = default;
    // Empty for a player that has been disposed.
    virtual PanelTracks tracks(PipPlayer& player) const = 0;
    // Runs `changed` in `context` each time the player's track list changes.
    virtual QMetaObject::Connection watch(PipPlayer& player, QObject* context, std::function<void()> changed) const = 0;
};

// The tracks the player lists, for a player that is a MediaPlayer (the
// application's libmpv players); none for any other.
std::shared_ptr<const PanelTrackSource> mediaPlayerTrackSource();

} // namespace korvel
