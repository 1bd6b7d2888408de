#pragma once

#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QCoroTask>
#include <QList>

namespace korvel {

// The durable store of source executions, as a mixed batch Start reaches it.
class MixedBatchStore {
public:
    virtual ~MixedBatchStore() = default;
    // Stores every execution of the plan in one transaction, then runs each;
    // a failure fails the Start and the dialog keeps its draft.
    virtual QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptDurableSourceBatch(BatchAcceptancePlan plan) = 0;
};

} // namespace korvel
