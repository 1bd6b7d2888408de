#pragma once

#include <QCoroTask>

namespace korvel {

// The notices of finished source executions.
class ExecutionNotifications {
public:
    virtual ~ExecutionNotifications() = default;
    // Publishes the notifications that finished runs left pending.
    virtual QCoro::Task<void> publishPending() = 0;
};

} // namespace korvel
