#pragma once

#include "features/browser/domain/web_view_navigation_callbacks.h"

#include <QPointer>
#include <memory>

namespace korvel {

class DownloadRefererHolder;
class HomeScreenState;

// A medium the browser found goes down the home screen's road for one
// address, as a pasted link does, the page it was found on stamped as its
// referer so the extraction and the download ask for it as the page did.
// The home road decides between starting it and the quick download sheet.
class BrowserMediaRoute final : public BrowserMediaDownloads {
public:
    BrowserMediaRoute(HomeScreenState* home, std::shared_ptr<DownloadRefererHolder> referers);
    void download(const BrowserMediaRecord& media, const QString& pageTitle) override;

private:
    QPointer<HomeScreenState> m_home;
    std::shared_ptr<DownloadRefererHolder> m_referers;
};

} // namespace korvel
