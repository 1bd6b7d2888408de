#pragma once

namespace korvel {

// What one preparation step of an execution reports to the coordinator.
enum class SourcePreparationStepOutcome {
    // It cannot progress now (admission closed, paused, organisation not
    // ready, in-flight limit reached).
    blocked,
    // It waits for the user's choice of format; like blocked, it runs again
    // only when told.
    awaitingChoice,
    // Nothing is left to prepare.
    drained,
    // One item was prepared and another step can run now.
    moreWork,
};

} // namespace korvel
