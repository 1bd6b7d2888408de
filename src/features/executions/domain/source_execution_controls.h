#pragma once

#include "features/source_execution/domain/source_execution_control.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// The commands the screens give durable source executions: holding and
// releasing them around an update install, and preparing an execution's
// library folder again.
class SourceExecutionControls {
public:
    virtual ~SourceExecutionControls() = default;

    virtual QCoro::Task<QSet<QString>> activeExecutionIds() = 0;
    // Run and pause each move only from the other; true when the row changed.
    virtual QCoro::Task<bool> setControlIntent(QString executionId, SourceExecutionControlIntent intent) = 0;
    // Without a new destination the stored one stays; a given null clears it.
    virtual QCoro::Task<bool>
    retryOrganizationPreparation(QString executionId,
                                 std::optional<std::optional<QString>> newDestinationPath = {}) = 0;
};

} // namespace korvel
