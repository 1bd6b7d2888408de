#include "features/home/wiring/home_site_login.h"

#include "features/home/presentation/home_screen_prompter.h"

namespace korvel {

HomeSiteLogin::HomeSiteLogin(std::weak_ptr<HomeScreenPrompter> prompter)
    : m_prompter(std::move(prompter))
{
}

QCoro::Task<bool> HomeSiteLogin::showLogin(VideoPlatform platform, QString loginUrl)
{
    const std::shared_ptr<HomeScreenPrompter> live = m_prompter.lock();
    if (!live)
        co_return false;
    auto signingIn = live->showPlatformLoginDialog(platform, std::move(loginUrl), false);
    co_return co_await std::move(signingIn);
}

} // namespace korvel
