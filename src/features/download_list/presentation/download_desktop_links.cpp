#include "features/download_list/presentation/download_desktop_links.h"

#include "core/utils/required_port.h"
#include "features/browser/domain/browser_open_coordinator.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korvel {

bool SystemDownloadLinks::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    return true;
}

SystemDownloadLinks::SystemDownloadLinks(std::shared_ptr<BrowserOpenCoordinator> browser)
    : m_browser(requiredPort(std::move(browser), "SystemDownloadLinks", "browser open coordinator")) {}

QCoro::Task<bool> SystemDownloadLinks::openInBrowser(QString url) {
    const auto browser = m_browser;
    auto opening = browser->open(std::move(url));
    co_await std::move(opening);
    co_return true;
}

} // namespace korvel
