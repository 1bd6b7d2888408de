/*
 * Extends Following's toastless desktop with system notifications and with bringing the main
 * window forward. Both functions passed in are called at the moment of use, not when the override
 * is made.
 */
#include "app/following_binding.h"

#include "core/services/notifications/notification_service.h"
#include "core/utils/async/detach.h"
#include "features/following/presentation/following_providers.h"

#include <QCoreApplication>

namespace korvel {

ProviderOverride followingDesktopOverride(std::function<NotificationService*()> notifications,
                                          std::function<QCoro::Task<>()> showWindow)
{
    return followingDesktopProvider.overrideWith([notifications, showWindow](ProviderRef& ref) {
        FollowingDesktop desktop = FollowingDesktop::withoutToasts(ref);
        // Copied out before the field is replaced, since the new function still has to run the
        // original navigation, and does so before it asks for the window.
        const std::function<void()> navigate = desktop.showFollowing;
        desktop.showFollowing = [navigate, showWindow] {
            if (navigate)
                navigate();
            if (showWindow)
                detach(showWindow(), QCoreApplication::instance());
        };
        desktop.showToast = [notifications](QString identifier, QString title, QString body,
                                            std::function<void()> onClick) -> QCoro::Task<bool> {
            // Asked for at every toast, so a service made later is picked up; until then the
            // result is false.
            NotificationService* service = notifications ? notifications() : nullptr;
            if (!service)
                co_return false;
            NotificationService::Action click = [onClick]() -> QCoro::Task<> {
                if (onClick)
                    onClick();
                co_return;
            };
            auto showing = service->showIdentified(std::move(identifier), std::move(title), std::move(body), click);
            co_return co_await std::move(showing);
        };
        return desktop;
    });
}

} // namespace korvel
