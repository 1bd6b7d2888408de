#pragma once

#include <QCoroTask>

namespace korvel {

// The history's refresh once an execution's downloads are deleted; nothing
// while the history has not been opened. Rethrows a load failure.
class DeletionHistoryRefresh {
public:
    virtual ~DeletionHistoryRefresh() = default;

    virtual QCoro::Task<> refreshAfterDeletion() = 0;
};

} // namespace korvel
