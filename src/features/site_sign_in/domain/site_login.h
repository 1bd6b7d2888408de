#pragma once

#include "core/utils/url/video_platform.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The application's sign-in dialog for a site at its login page, as the
// screens that meet a sign-in wall open it.
class SiteLogin {
public:
    virtual ~SiteLogin() = default;
    // True once the person signed in and the site's cookies are kept; false
    // when they closed the dialog. Errors of the dialog reach the caller.
    virtual QCoro::Task<bool> showLogin(VideoPlatform platform, QString loginUrl) = 0;
};

} // namespace korvel
