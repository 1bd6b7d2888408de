#pragma once

namespace korvel {

// What one preparation step of an execution reports to the coordinator.
enum class SourcePreparationStepOutcome {
    // It cannot progress now (admission closed, paused, organisation not
    // ready, in-flight limit reached, a choice awaited).
    blocked,
    // Nothing is left to prepare.
    drained,
    // One item was prepared and another step can run now.
    moreWork,
};

} // namespace korvel
