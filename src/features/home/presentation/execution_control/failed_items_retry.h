#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// Takes up an execution's failed, missed and attention-needing items again.
class FailedItemsRetry {
public:
    virtual ~FailedItemsRetry() = default;

    virtual QCoro::Task<> retryPlaylistExecutionFailedItems(QString executionId) = 0;
};

} // namespace korvel
