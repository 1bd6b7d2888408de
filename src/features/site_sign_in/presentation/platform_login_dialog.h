#pragma once

#include "features/site_sign_in/presentation/platform_login_controller.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class WebViewEnvironmentService;

struct PlatformLoginDialogOptions {
    std::shared_ptr<WebViewEnvironmentService> environment;
    // The controller's services; the profile comes from the environment.
    PlatformLoginServices services;
    // Refreshes the remote configuration when it is stale; optional.
    std::function<QCoro::Task<>()> refreshRemoteConfig;
};

// Signs the user in to a site in a modal web view over the window of
// `context` (an item or a window made by the QML engine): the explanation
// first when asked, then the site's sign-in page. True when the sign-in was
// detected and its cookies are in the store; false when the explanation was
// declined, the context went away or the user closed the dialog. Errors of
// the web view environment reach the caller.
QCoro::Task<bool> showPlatformLoginDialog(QObject* context, QString platform, QString loginUrl, bool explainFirst,
                                          PlatformLoginDialogOptions options);

} // namespace korvel
