#pragma once

#include <QString>

namespace korvel {

// Whether an execution may run or is held; stored by name in control_intent.
// The column also holds "cancel", written only by the cancellation.
enum class SourceExecutionControlIntent { run, pause };

QString toString(SourceExecutionControlIntent intent);

// Whether the folder and player playlist an execution asked for exist yet.
enum class SourceExecutionOrganizationState { pending, preparing, ready, needsAttention };

QString wireValue(SourceExecutionOrganizationState state);

} // namespace korvel
