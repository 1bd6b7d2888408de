#pragma once

#include "features/site_sign_in/domain/site_login.h"

#include <memory>

namespace korvel {

class HomeDialogs;

// The site sign-in of the screens over the main window: the home screen's
// login dialog, without the explanation first. The dialogs are held weakly
// because the sheets they open hold this; once they are gone nobody signs in.
class HomeSiteLogin final : public SiteLogin {
public:
    explicit HomeSiteLogin(std::weak_ptr<HomeDialogs> dialogs);

    QCoro::Task<bool> showLogin(VideoPlatform platform, QString loginUrl) override;

private:
    std::weak_ptr<HomeDialogs> m_dialogs;
};

} // namespace korvel
