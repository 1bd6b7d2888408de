/*
 * Passes a URL to the desktop's opener if the address rules allow it, and reports whether the
 * launch succeeded.
 */
#include "features/browser/wiring/desktop_external_browser.h"

#include "core/platform/desktop/desktop_files.h"
#include "core/utils/required_port.h"
#include "features/browser/domain/web_address.h"

namespace korvel {

DesktopExternalBrowser::DesktopExternalBrowser(std::shared_ptr<DesktopFiles> desktop)
    : m_desktop(requiredPort(std::move(desktop), "DesktopExternalBrowser", "desktop opener")) {}

QCoro::Task<bool> DesktopExternalBrowser::open(QUrl url) {
    if (!WebAddress::mayOpenOutside(url))
        co_return false;
    // A local owner keeps the opener alive across the wait, even if this object is destroyed
    // meanwhile.
    const std::shared_ptr<DesktopFiles> desktop = m_desktop;
    auto opening = desktop->open(url.toString(QUrl::FullyEncoded));
    const DesktopLaunchResult result = co_await std::move(opening);
    co_return result.ok;
}

} // namespace korvel
