#pragma once

#include <QCoroTask>

namespace korvel {

// Where the desktop announces a ready update: the tray's restart entry and
// the system notification.
class UpdateReadySurfaces {
public:
    virtual ~UpdateReadySurfaces() = default;

    virtual void setTrayReadyAction(bool enabled, bool visible) = 0;
    // True when the notification was shown.
    virtual QCoro::Task<bool> showReadyNotification() = 0;
    virtual void dismissReadyNotification() = 0;
};

} // namespace korvel
