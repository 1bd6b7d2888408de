#pragma once

#include <memory>

namespace korvel {

class PipPlayer;

// Where the panel gets a new player for the file it shows.
class PanelPlayerSource {
public:
    virtual ~PanelPlayerSource() = default;
    // For a video (true) or an audio file.
    virtual std::shared_ptr<PipPlayer> createPlayer(bool video) = 0;
};

} // namespace korvel
