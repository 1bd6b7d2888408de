/*
 * Maps the control intent and the organization state to fixed texts, keeping no state.
 */
#include "features/source_execution/domain/source_execution_control.h"

namespace korvel {

QString toString(SourceExecutionControlIntent intent)
{
    return intent == SourceExecutionControlIntent::pause ? QStringLiteral("pause") : QStringLiteral("run");
}

QString wireValue(SourceExecutionOrganizationState state)
{
    switch (state) {
    case SourceExecutionOrganizationState::pending:
        return QStringLiteral("pending");
    case SourceExecutionOrganizationState::preparing:
        return QStringLiteral("preparing");
    case SourceExecutionOrganizationState::ready:
        return QStringLiteral("ready");
    case SourceExecutionOrganizationState::needsAttention:
        break;
    }
    // needsAttention breaks out of the switch to this line, so a value outside the enum gives
    // needs_attention as well.
    return QStringLiteral("needs_attention");
}

} // namespace korvel
