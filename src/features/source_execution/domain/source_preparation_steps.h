#pragma once

#include "features/source_execution/domain/source_preparation_step_outcome.h"

#include <QCoroTask>
#include <QStringList>

namespace korvel {

// The playlist execution side that the preparation coordinator drives: one
// step of one execution, and the executions that may be resumed, oldest first.
class SourcePreparationSteps {
public:
    virtual ~SourcePreparationSteps() = default;
    virtual QCoro::Task<SourcePreparationStepOutcome> prepareOne(QString executionId) = 0;
    virtual QCoro::Task<QStringList> recoverableExecutionIds() = 0;
};

} // namespace korvel
