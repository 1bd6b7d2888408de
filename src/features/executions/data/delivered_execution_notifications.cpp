/*
 * Passes the publishing of finished runs' notices on to the source executions' delivery service,
 * which is a required port.
 */
#include "features/executions/data/delivered_execution_notifications.h"

#include "core/utils/required_port.h"
#include "features/executions/data/source_execution_notification_delivery_service.h"

namespace korvel {

DeliveredExecutionNotifications::DeliveredExecutionNotifications(
    std::shared_ptr<SourceExecutionNotificationDeliveryService> delivery)
    : m_delivery(requiredPort(std::move(delivery), "DeliveredExecutionNotifications",
                              "SourceExecutionNotificationDeliveryService")) {}

QCoro::Task<void> DeliveredExecutionNotifications::publishPending() {
    // The local copy keeps the service alive while the task is suspended, even if this object is
    // destroyed meanwhile.
    const std::shared_ptr<SourceExecutionNotificationDeliveryService> delivery = m_delivery;
    auto publishing = delivery->publishPending();
    co_await std::move(publishing);
}

} // namespace korvel
