/*
 * Sends text to the system clipboard and links to the in-app browser, handing each call straight
 * to the collaborator given at construction.
 */
#include "features/download_list/presentation/download_desktop_links.h"

#include "core/utils/required_port.h"
#include "features/browser/domain/browser_open_coordinator.h"
#include "features/browser/domain/youtube_browser_recovery_launcher.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korvel {

bool SystemDownloadLinks::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    return true;
}

SystemDownloadLinks::SystemDownloadLinks(std::shared_ptr<BrowserOpenCoordinator> browser,
                                         std::shared_ptr<YouTubeBrowserRecoveryLauncher> recovery)
    : m_browser(requiredPort(std::move(browser), "SystemDownloadLinks", "browser open coordinator"))
    , m_recovery(requiredPort(std::move(recovery), "SystemDownloadLinks", "YouTube browser recovery")) {}

// The launcher's answer is passed on unchanged.
bool SystemDownloadLinks::recoverInBrowser(qint64 downloadId, const QString& url) {
    return m_recovery->launch(downloadId, url);
}

QCoro::Task<bool> SystemDownloadLinks::openInBrowser(QString url) {
    // The local copy keeps the coordinator alive while the page opens, even if this object is
    // destroyed before the coroutine resumes.
    const auto browser = m_browser;
    auto opening = browser->open(std::move(url));
    co_await std::move(opening);
    co_return true;
}

} // namespace korvel
