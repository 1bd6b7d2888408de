#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace korvel {

// What Following needs of the desktop to announce new uploads: whether
// system toasts may show, the toast itself and the way to the Following
// destination with the window in front.
class FollowingDesktop {
public:
    virtual ~FollowingDesktop() = default;
    // The settings' switch for system toasts.
    virtual bool notificationsEnabled() const = 0;
    // True when the toast was shown; `onClick` runs when it is clicked.
    virtual QCoro::Task<bool> showToast(QString identifier, QString title, QString body,
                                        std::function<void()> onClick) = 0;
    virtual void showFollowing() = 0;
};

} // namespace korvel
