#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class DesktopFiles;

// Where the list's copy and browse commands send a link or a path.
class DownloadDesktopLinks {
public:
    virtual ~DownloadDesktopLinks() = default;
    // Puts text on the clipboard; false when the platform refuses.
    virtual bool copyText(const QString& text) = 0;
    // Opens a web page in the user's browser; false when it did not open.
    virtual QCoro::Task<bool> openInBrowser(QString url) = 0;
};

// The application's clipboard and the desktop's opener; without a desktop
// no page opens.
class SystemDownloadLinks final : public DownloadDesktopLinks {
public:
    explicit SystemDownloadLinks(std::shared_ptr<DesktopFiles> desktop) : m_desktop(std::move(desktop)) {}

    bool copyText(const QString& text) override;
    QCoro::Task<bool> openInBrowser(QString url) override;

private:
    std::shared_ptr<DesktopFiles> m_desktop;
};

} // namespace korvel
