#pragma once

#include "features/source_browse/domain/source_browse_result.h"
#include "features/download_model/domain/entities/source_input_hint.h"

#include <exception>
#include <optional>

namespace korvel {

// anchorFallbackRequired: the page that should show a playlist's anchored
// video failed, and the session falls back to an unanchored load. stale: a
// later probe or an invalidation superseded this one; its answer is ignored.
enum class SourceProbeState { resolved, failed, anchorFallbackRequired, unsupported, stale };

QString toString(SourceProbeState value);

struct SourceProbeOutcome {
    SourceProbeState state = SourceProbeState::unsupported;
    // The hint that was routed, with the requested tab applied.
    SourceInputHint hint;
    // Only when resolved.
    std::optional<SourceBrowseResult> result;
    // Only when failed or anchorFallbackRequired.
    std::exception_ptr error;

    static SourceProbeOutcome resolved(SourceInputHint hint, SourceBrowseResult result);
    static SourceProbeOutcome failed(std::exception_ptr error, SourceInputHint hint);
    static SourceProbeOutcome anchorFallbackRequired(std::exception_ptr error, SourceInputHint hint);
    static SourceProbeOutcome unsupported(SourceInputHint hint);
    static SourceProbeOutcome stale(SourceInputHint hint);
};

} // namespace korvel
