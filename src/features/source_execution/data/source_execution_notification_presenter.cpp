/*
 * Routes one notification to the desktop and the in-app center. The focus answer decides between
 * showing a toast and dismissing an older one; the center entry follows either way. Both use the
 * same notification id, which lets a later call address the earlier toast.
 */
#include "features/source_execution/data/source_execution_notification_presenter.h"

#include "core/services/notifications/notification_center_service.h"

namespace korvel {

namespace {

AppNotificationType inAppType(SourceExecutionAggregateNotificationKind kind)
{
    switch (kind) {
    case SourceExecutionAggregateNotificationKind::liveStarted:
        return AppNotificationType::downloadStarted;
    case SourceExecutionAggregateNotificationKind::completed:
        return AppNotificationType::downloadComplete;
    // Kinds other than a live start or a completion appear as a failure in the app.
    default:
        return AppNotificationType::downloadFailed;
    }
}

} // namespace

QCoro::Task<> presentSourceExecutionNotification(SourceExecutionDesktop desktop,
                                                 std::shared_ptr<NotificationCenterService> center,
                                                 SourceExecutionAggregateNotification notification, QString body,
                                                 std::function<void()> open)
{
    const QString id = notification.notificationId();
    bool focused = false;
    try {
        if (desktop.isFocused) {
            auto asking = desktop.isFocused();
            focused = co_await std::move(asking);
        }
    } catch (...) {
        // An unanswered focus question counts as unfocused, so the user gets a toast rather than
        // nothing.
        focused = false;
    }
    if (focused) {
        if (desktop.dismissToast)
            desktop.dismissToast(id);
    } else if (desktop.showToast) {
        // The toast's result is not looked at, because the in-app entry is added whether or not it
        // was shown.
        auto showing = desktop.showToast(id, notification.title, body, open);
        co_await std::move(showing);
    }
    if (center)
        center->add(inAppType(notification.kind), notification.title, body, id,
                    QMap<QString, QString>{{QStringLiteral("executionId"), notification.executionId}});
}

} // namespace korvel
