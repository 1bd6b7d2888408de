#pragma once

#include "features/executions/domain/batch_draft.h"

namespace korvel {

struct SourceProbeOutcome;

// Folds what a probe found into the draft: a single media source with one
// item becomes that direct item, any other listing a source to pick from.
// Failures, stale and unsupported answers leave the draft as it was.
class BatchDraftProbeService final {
public:
    BatchDraftProbeApplyResult apply(BatchDraft& draft, const QString& entryId,
                                     const SourceProbeOutcome& outcome) const;
};

} // namespace korvel
