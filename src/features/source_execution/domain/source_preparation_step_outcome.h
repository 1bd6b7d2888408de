#pragma once

namespace korvel {

// What one preparation step of an execution reports to the scheduler.
enum class SourcePreparationStepOutcome {
    // The execution cannot progress now; it runs again when notified.
    blocked,
    // Nothing is left to prepare now.
    drained,
    // One item was prepared and another can be at once.
    moreWork
};

} // namespace korvel
