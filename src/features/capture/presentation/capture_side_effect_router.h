#pragma once

#include "features/capture/presentation/capture_side_effect.h"
#include "features/download_submission/domain/url_pattern_service.h"

#include <QCoroTask>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// What the application does for the popup's requests; start-up binds it.
class CaptureActions {
public:
    virtual ~CaptureActions() = default;
    virtual QCoro::Task<> download(CaptureDownloadRequest request) = 0;
    virtual QCoro::Task<> openInApp(QString url) = 0;
    virtual QCoro::Task<> openSettings() = 0;
    virtual QCoro::Task<> showSnoozeToast() = 0;
    virtual QCoro::Task<> preferenceSaveFailed() = 0;
    virtual QCoro::Task<> openSavedFolder(QString path) = 0;
    virtual QCoro::Task<> playSavedFile(QString path) = 0;
    virtual QCoro::Task<> notifyDeduplicated(QString url) = 0;
};

// The two things every router can do without the application's actions.
class CaptureDesktop {
public:
    virtual ~CaptureDesktop() = default;
    virtual bool canOpenExternally(const QUrl& url) const = 0;
    // Throws when the system refuses.
    virtual void openExternally(const QUrl& url) = 0;
    virtual QCoro::Task<> showMainWindow() = 0;
};

// Turns each side effect of the capture service into an action. Only http(s)
// URLs of a known site reach the browser or the application.
class CaptureSideEffectRouter final {
public:
    // Without actions every request but the browser and the main window is
    // logged as having no handler. Throws std::invalid_argument without a desktop.
    CaptureSideEffectRouter(std::shared_ptr<CaptureDesktop> desktop, std::shared_ptr<CaptureActions> actions);

    // Never fails: what a handler throws is logged under its name.
    QCoro::Task<> handle(CaptureSideEffect effect);

private:
    struct Route {
        QString name;
        bool wired = false;
        std::function<QCoro::Task<>()> call;
        QString details;
    };
    std::optional<Route> route(const CaptureSideEffect& effect);
    bool isSafeUrl(const QString& url) const;
    QCoro::Task<> openExternalUrl(QString url);
    QCoro::Task<> showMainWindow();

    std::shared_ptr<CaptureDesktop> m_desktop;
    std::shared_ptr<CaptureActions> m_actions;
    UrlPatternService m_urlPatterns;
};

} // namespace korvel
