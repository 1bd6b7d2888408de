/*
 * Reduces three flags of the extraction state to one phase; when several are set the first test
 * wins, so handoff outranks extracting, and extracting outranks resolving.
 */
#include "features/url_intake/presentation/url_field_extraction_phase.h"

#include "features/downloads/presentation/extraction_notifier.h"

namespace korvel {

std::optional<ExtractionProvisionalPhase> provisionalPhase(const ExtractionState& state) {
    if (state.isAwaitingHandoff)
        return ExtractionProvisionalPhase::handoff;
    if (state.isExtracting)
        return ExtractionProvisionalPhase::extracting;
    if (state.isResolvingRequest)
        return ExtractionProvisionalPhase::resolving;
    return std::nullopt;
}

} // namespace korvel
