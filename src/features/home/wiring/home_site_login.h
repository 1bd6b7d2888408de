#pragma once

#include "features/site_sign_in/domain/site_login.h"

#include <memory>

namespace korvel {

class HomeScreenPrompter;

// The site sign-in of the screens over the main window: the home screen's
// login dialog, without the explanation first. The prompter is held weakly
// because the sheets it opens hold this; once it is gone nobody signs in.
class HomeSiteLogin final : public SiteLogin {
public:
    explicit HomeSiteLogin(std::weak_ptr<HomeScreenPrompter> prompter);

    QCoro::Task<bool> showLogin(VideoPlatform platform, QString loginUrl) override;

private:
    std::weak_ptr<HomeScreenPrompter> m_prompter;
};

} // namespace korvel
