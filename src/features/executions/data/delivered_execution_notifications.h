#pragma once

#include "features/executions/domain/execution_notifications.h"

#include <memory>

namespace korvel {

class SourceExecutionNotificationDeliveryService;

// The notices of finished runs, published through the source executions'
// notification delivery.
class DeliveredExecutionNotifications final : public ExecutionNotifications {
public:
    explicit DeliveredExecutionNotifications(
        std::shared_ptr<SourceExecutionNotificationDeliveryService> delivery);

    QCoro::Task<void> publishPending() override;

private:
    std::shared_ptr<SourceExecutionNotificationDeliveryService> m_delivery;
};

} // namespace korvel
