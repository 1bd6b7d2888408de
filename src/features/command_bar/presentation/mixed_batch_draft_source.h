#pragma once

#include <QCoroTask>
#include <memory>

namespace korvel {

class BatchDraftSessionController;

// Where the mixed batch import gets the session of its draft: one built over
// the source probes once they are available; throws when they are not.
class MixedBatchDraftSource {
public:
    virtual ~MixedBatchDraftSource() = default;
    virtual QCoro::Task<std::shared_ptr<BatchDraftSessionController>> createDraft() = 0;
};

} // namespace korvel
