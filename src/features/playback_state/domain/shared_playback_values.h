#pragma once

#include "core/network/state_cell.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class PipPlayer;

// What plays, where, for how long, how loud and how fast, and whether it
// buffers: the values every player surface reads, written by the surface
// that has playback.
struct SharedPlaybackValues {
    std::shared_ptr<StateCell<std::optional<QString>>> currentMedia =
        std::make_shared<StateCell<std::optional<QString>>>();
    std::shared_ptr<StateCell<std::chrono::milliseconds>> position =
        std::make_shared<StateCell<std::chrono::milliseconds>>();
    std::shared_ptr<StateCell<std::chrono::milliseconds>> duration =
        std::make_shared<StateCell<std::chrono::milliseconds>>();
    // 0 to 1.
    std::shared_ptr<StateCell<double>> volume = std::make_shared<StateCell<double>>(1.0);
    std::shared_ptr<StateCell<double>> speed = std::make_shared<StateCell<double>>(1.0);
    // The player that has playback is buffering.
    std::shared_ptr<StateCell<bool>> buffering = std::make_shared<StateCell<bool>>(false);

    // Takes over what `player` last knew, now that the file at `path` plays
    // in it; a disposed player counts as at zero of zero, full volume and
    // normal speed.
    void copyFrom(const PipPlayer& player, const QString& path) const;
};

} // namespace korvel
