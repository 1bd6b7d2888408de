/*
 * Passes a site's login request on to the home dialogs and answers with their result, or with
 * false once they are gone.
 */
#include "features/home/wiring/home_site_login.h"

#include "features/home/presentation/home_dialogs.h"

namespace korvel {

HomeSiteLogin::HomeSiteLogin(std::weak_ptr<HomeDialogs> dialogs)
    : m_dialogs(std::move(dialogs))
{
}

QCoro::Task<bool> HomeSiteLogin::showLogin(VideoPlatform platform, QString loginUrl)
{
    // Held across the await, so the dialogs stay alive until the sign-in ends.
    const std::shared_ptr<HomeDialogs> live = m_dialogs.lock();
    if (!live)
        co_return false;
    auto signingIn = live->signIn(platform, std::move(loginUrl), false);
    co_return co_await std::move(signingIn);
}

} // namespace korvel
