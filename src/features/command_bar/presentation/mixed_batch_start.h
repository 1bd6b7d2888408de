#pragma once

#include "features/url_intake/domain/mixed_batch_submission.h"

#include <QCoroTask>

namespace korvel {

// What takes a started mixed batch: its answer says whether the batch was
// accepted, and a refusal leaves the dialog's draft as it was.
class MixedBatchStart {
public:
    virtual ~MixedBatchStart() = default;
    virtual QCoro::Task<MixedBatchAcceptanceResult> accept(MixedBatchDownloadSubmission submission) = 0;
};

} // namespace korvel
