#pragma once

#include "core/services/uri_scheme/recent_website_download_deep_link_guard.h"
#include "core/services/uri_scheme/website_download_deep_link.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

// Splits "download" links into companion-browser hand-offs (they carry an
// "id") and website deep links, which pass the repeat guard first.
class DownloadDeepLinkDispatcher final {
public:
    using HandoffCallback = std::function<QCoro::Task<>(Uri uri)>;
    using WebsiteCallback = std::function<QCoro::Task<>(WebsiteDownloadDeepLinkRequest request)>;

    DownloadDeepLinkDispatcher(HandoffCallback handoff, WebsiteCallback website, std::shared_ptr<const Clock> clock);

    QCoro::Task<> dispatch(Uri uri);

private:
    HandoffCallback m_handoff;
    WebsiteCallback m_website;
    RecentWebsiteDownloadDeepLinkGuard m_guard;
};

} // namespace korvel
