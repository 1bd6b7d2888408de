#pragma once

#include "features/source_execution/domain/source_execution_aggregate_notification.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

class NotificationCenterService;

// What execution notifications need of the desktop: whether the main window
// has focus (the question may fail), the system toast under an identifier
// (true when shown), its removal, and the way to an execution's details.
struct SourceExecutionDesktop {
    using ShowToast = std::function<QCoro::Task<bool>(QString identifier, QString title, QString body,
                                                      std::function<void()> onClick)>;
    std::function<QCoro::Task<bool>()> isFocused;
    ShowToast showToast;
    std::function<void(const QString& identifier)> dismissToast;
    std::function<void(const QString& executionId)> openExecution;
};

// Shows one execution notification: a system toast only while the window
// has no focus (a focused window drops an older toast instead), and always
// the in-app entry, both under the execution's notification id.
QCoro::Task<> presentSourceExecutionNotification(SourceExecutionDesktop desktop,
                                                 std::shared_ptr<NotificationCenterService> center,
                                                 SourceExecutionAggregateNotification notification, QString body,
                                                 std::function<void()> open);

} // namespace korvel
