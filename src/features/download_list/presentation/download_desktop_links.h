#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class BrowserOpenCoordinator;
class YouTubeBrowserRecoveryLauncher;

// Where the list's copy and browse commands send a link or a path.
class DownloadDesktopLinks {
public:
    virtual ~DownloadDesktopLinks() = default;
    // Puts text on the clipboard; false when the platform refuses.
    virtual bool copyText(const QString& text) = 0;
    // Opens a web page in the in-app browser; false when it did not open.
    virtual QCoro::Task<bool> openInBrowser(QString url) = 0;
    // A failed YouTube download's page, opened in the browser to download
    // it anew; false when its address is no web address.
    virtual bool recoverInBrowser(qint64 downloadId, const QString& url) = 0;
};

// The application's clipboard and the browser's open coordinator, which
// loads only web addresses.
class SystemDownloadLinks final : public DownloadDesktopLinks {
public:
    SystemDownloadLinks(std::shared_ptr<BrowserOpenCoordinator> browser,
                        std::shared_ptr<YouTubeBrowserRecoveryLauncher> recovery);

    bool copyText(const QString& text) override;
    QCoro::Task<bool> openInBrowser(QString url) override;
    bool recoverInBrowser(qint64 downloadId, const QString& url) override;

private:
    std::shared_ptr<BrowserOpenCoordinator> m_browser;
    std::shared_ptr<YouTubeBrowserRecoveryLauncher> m_recovery;
};

} // namespace korvel
