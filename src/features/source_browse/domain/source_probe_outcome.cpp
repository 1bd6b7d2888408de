/*
 * Builds the possible outcomes of a probe through one function per state, which keeps state,
 * result and error in step: a result comes only with resolved, an error only with the two failure
 * states. The coordinator creates its outcomes through these functions.
 */
#include "features/source_browse/domain/source_probe_outcome.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {
// Listed in enumerator order, which must be kept when a state is added.
constexpr EnumNameTable<SourceProbeState, 5> kProbeStates{
    {"resolved", "failed", "anchorFallbackRequired", "unsupported", "stale"}};

// Leaves result and error empty; the callers that have one add it afterwards.
SourceProbeOutcome probeOutcomeOf(SourceProbeState state, SourceInputHint hint) {
    SourceProbeOutcome outcome;
    outcome.state = state;
    outcome.hint = std::move(hint);
    return outcome;
}
} // namespace

QString toString(SourceProbeState value) {
    return enumName(kProbeStates, value);
}

SourceProbeOutcome SourceProbeOutcome::resolved(SourceInputHint hint, SourceBrowseResult result) {
    SourceProbeOutcome outcome = probeOutcomeOf(SourceProbeState::resolved, std::move(hint));
    outcome.result = std::move(result);
    return outcome;
}

SourceProbeOutcome SourceProbeOutcome::failed(std::exception_ptr error, SourceInputHint hint) {
    SourceProbeOutcome outcome = probeOutcomeOf(SourceProbeState::failed, std::move(hint));
    outcome.error = std::move(error);
    return outcome;
}

SourceProbeOutcome SourceProbeOutcome::anchorFallbackRequired(std::exception_ptr error,
                                                              SourceInputHint hint) {
    SourceProbeOutcome outcome = probeOutcomeOf(SourceProbeState::anchorFallbackRequired, std::move(hint));
    outcome.error = std::move(error);
    return outcome;
}

// Carries the hint alone: no adapter was asked, so there is no error to pass on.
SourceProbeOutcome SourceProbeOutcome::unsupported(SourceInputHint hint) {
    return probeOutcomeOf(SourceProbeState::unsupported, std::move(hint));
}

SourceProbeOutcome SourceProbeOutcome::stale(SourceInputHint hint) {
    return probeOutcomeOf(SourceProbeState::stale, std::move(hint));
}

} // namespace korvel
