#pragma once

namespace korvel {

// What one preparation step of a playlist execution came to.
enum class PlaylistPreparationStep {
    // It cannot progress now (admission closed, paused, organisation not
    // ready, in-flight limit reached).
    blocked,
    // Nothing is left to prepare.
    drained,
    // One item was prepared and another step can run now.
    moreWork,
};

} // namespace korvel
