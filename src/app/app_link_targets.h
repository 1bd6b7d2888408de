#pragma once

#include "core/services/uri_scheme/download_deep_link_dispatcher.h"

#include <QCoroTask>

namespace korvel {

class Uri;

// Where each kind of the brand's links lands in this process.
class AppLinkTargets {
public:
    virtual ~AppLinkTargets() = default;
    // A launch without a link: the window comes forward.
    virtual QCoro::Task<> showWindow() = 0;
    // A website's download request, for the shell to ask the user about.
    virtual QCoro::Task<> handleWebsiteRequest(WebsiteDownloadDeepLinkRequest request) = 0;
    // A download the companion browser left in the inbox (?id=).
    virtual QCoro::Task<> handleHandoff(Uri uri) = 0;
    // An update the companion browser asked for (korvel://browser-update?id=).
    virtual QCoro::Task<> handleBrowserUpdate(Uri uri) = 0;
};

} // namespace korvel
