#pragma once

#include "features/browser/domain/web_view_navigation_callbacks.h"

#include <memory>

namespace korvel {

class DesktopFiles;

// The desktop's opener for "Open in system browser" and a page's mail
// link: nothing else the opener would also take (our own links, files).
class DesktopExternalBrowser final : public ExternalBrowser {
public:
    explicit DesktopExternalBrowser(std::shared_ptr<DesktopFiles> desktop);
    QCoro::Task<bool> open(QUrl url) override;

private:
    std::shared_ptr<DesktopFiles> m_desktop;
};

} // namespace korvel
