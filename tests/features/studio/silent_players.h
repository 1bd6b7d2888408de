#pragma once

#include "features/player/data/mpv_player.h"
#include "features/player/presentation/player_host_ports.h"

#include <clocale>
#include <memory>
#include <vector>

namespace korvel::test {

// Silent libmpv players decoding in software (the offscreen platform has
// no GPU), each kept so a test can see it disposed.
struct SilentPlayers final : PlayerFactory {
    std::vector<std::weak_ptr<MediaPlayer>> made;
    std::shared_ptr<MediaPlayer> create(bool) override {
        // libmpv reads numbers in the C locale only.
        std::setlocale(LC_NUMERIC, "C");
        MpvPlayer::Options options;
        options.video = createVideoControllerConfiguration(false, true);
        options.audio = false;
        auto player = std::make_shared<MpvPlayer>(options);
        made.push_back(player);
        return player;
    }
};

} // namespace korvel::test
