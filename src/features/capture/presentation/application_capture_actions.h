#pragma once

#include "features/capture/presentation/capture_mailboxes.h"
#include "features/capture/presentation/capture_side_effect_router.h"

#include <memory>

namespace korvel {

class DesktopFiles;
class FloatingWindow;

// The main window as the popup's requests reach it.
class CaptureShell {
public:
    virtual ~CaptureShell() = default;
    virtual QCoro::Task<> showMainWindow() = 0;
    virtual bool settingsShown() const = 0;
    virtual void navigateToSettings() = 0;
};

// System notifications, while the user keeps them on.
class CaptureNotices {
public:
    virtual ~CaptureNotices() = default;
    virtual bool enabled() const = 0;
    virtual QCoro::Task<> show(QString title, QString body) = 0;
};

// Shows the main window on its settings destination, then hides the popup.
QCoro::Task<> openFloatingCaptureSettings(std::shared_ptr<CaptureShell> shell, std::shared_ptr<FloatingWindow> popup);

// What the application does for the popup: requests go to the shell's
// mailboxes, a saved file is shown in its folder, notices go to the desktop.
class ApplicationCaptureActions final : public CaptureActions {
public:
    struct Parts {
        std::shared_ptr<CaptureDownloadMailbox> downloads;
        std::shared_ptr<CaptureTextMailbox> openInApp;
        std::shared_ptr<CaptureTextMailbox> playSavedFile;
        std::shared_ptr<CaptureShell> shell;
        std::shared_ptr<FloatingWindow> popup;
        std::shared_ptr<DesktopFiles> files;
        std::shared_ptr<CaptureNotices> notices;
        // The brand's name, which titles every notice.
        QString productName;
    };
    // Throws std::invalid_argument naming a missing part.
    explicit ApplicationCaptureActions(Parts parts);

    QCoro::Task<> download(CaptureDownloadRequest request) override;
    QCoro::Task<> openInApp(QString url) override;
    QCoro::Task<> openSettings() override;
    QCoro::Task<> showSnoozeToast() override;
    QCoro::Task<> preferenceSaveFailed() override;
    QCoro::Task<> openSavedFolder(QString path) override;
    QCoro::Task<> playSavedFile(QString path) override;
    QCoro::Task<> notifyDeduplicated(QString url) override;

private:
    QCoro::Task<> notify(QString body, QString failureLog);

    Parts m_parts;
};

} // namespace korvel
