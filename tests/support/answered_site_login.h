#pragma once

#include "features/site_sign_in/domain/site_login.h"

#include <QList>
#include <QPair>
#include <optional>
#include <stdexcept>

namespace korvel::test {

// A site sign-in that answers at once with `signedIn`, or fails as a window
// that could not open when it holds none; records where it was opened.
class AnsweredSiteLogin final : public SiteLogin {
public:
    QList<QPair<VideoPlatform, QString>> shown;
    std::optional<bool> signedIn = false;

    QCoro::Task<bool> showLogin(VideoPlatform platform, QString loginUrl) override {
        shown.append({platform, loginUrl});
        if (!signedIn)
            throw std::runtime_error("the sign-in window could not open");
        co_return *signedIn;
    }
};

} // namespace korvel::test
