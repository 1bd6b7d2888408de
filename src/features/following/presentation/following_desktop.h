#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace korvel {

class ProviderRef;

// What Following needs of the desktop to announce new uploads: whether
// system toasts may show, the toast itself (true when it was shown) and the
// way to the Following destination with the window in front.
struct FollowingDesktop {
    using ShowToast = std::function<QCoro::Task<bool>(QString identifier, QString title, QString body,
                                                      std::function<void()> onClick)>;
    std::function<bool()> notificationsEnabled;
    ShowToast showToast;
    std::function<void()> showFollowing;

    // The settings' switch and the navigation, without toasts; the desktop
    // session adds its toasts and its window.
    static FollowingDesktop withoutToasts(ProviderRef& ref);
};

} // namespace korvel
