#pragma once

#include "core/auth/site_domains.h"

#include <QString>

namespace korvel {

// The application's own page agent, run in the page's world with the other
// page scripts: on a TikTok post or a Facebook video page it asks the host
// for the page's platform catalog (again when the page moves itself to
// another), and on a YouTube watch page it shows a download button that
// asks for the download options. It reaches the host only through the
// bridge's events, holds no token and answers nothing: whatever it sends,
// any page script could send too.
class BrowserPageAgent final {
public:
    // The button's element id in the page.
    static constexpr const char* buttonId = "korvel-page-download";

    // `buttonLabel` is shown on the YouTube button.
    static QString script(const QString& buttonLabel, const SiteDomains& domains = {});
    // Removes the button for good in this document: another agent reported
    // its findings on the page and offers its own.
    static QString silenceScript();
};

} // namespace korvel
