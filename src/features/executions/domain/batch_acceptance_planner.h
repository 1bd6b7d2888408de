#pragma once

#include "features/executions/domain/batch_draft.h"

namespace korvel {

// Turns a captured mixed batch draft into the executions stored together:
// one per source with picked items, each with its own preset and
// organisation, and one manual batch for every single media item, first,
// with the batch's preset and destination. All or nothing.
class BatchAcceptancePlanner final {
public:
    // The execution of the single media items in the identity map.
    static inline const QString kManualBatchKey = QStringLiteral("__manual_batch__");

    BatchAcceptancePlan plan(const BatchDraft& draft, const QString& batchSubmissionId,
                             const QString& defaultPresetJson,
                             const SourceExecutionOrganizationRequest& directOrganization,
                             const QList<std::pair<QString, BatchExecutionIdentity>>& executionIdentities,
                             const QString& manualBatchTitle) const;
};

} // namespace korvel
