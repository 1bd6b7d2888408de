#pragma once

#include "features/browser/domain/web_view_navigation_callbacks.h"

#include <memory>

namespace korvel {

class DesktopFiles;

// The desktop's default browser for "Open in system browser": web
// addresses only, never another scheme the opener would also take.
class DesktopExternalBrowser final : public ExternalBrowser {
public:
    explicit DesktopExternalBrowser(std::shared_ptr<DesktopFiles> desktop);
    QCoro::Task<bool> open(QUrl url) override;

private:
    std::shared_ptr<DesktopFiles> m_desktop;
};

} // namespace korvel
