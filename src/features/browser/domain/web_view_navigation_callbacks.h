#pragma once

#include "features/browser/domain/browser_request_rules.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace korvel {

// How a web view is used: `authentication` (the sign-in dialog) has no
// page-to-app bridge.
enum class AppWebViewMode { standard, authentication };

struct WebViewLoadError {
    QString description;
    // The engine could not say what failed (a crashed page, an unknown code).
    bool isUnknown = false;
    bool isMainFrame = true;
    QUrl url;
    // The page's certificate was refused; the page never loads past it.
    bool certificate = false;
    // The engine's error code, 0 when it gave none.
    int code = 0;
};

// What a web view reports to its owner, in the order a page goes through.
class WebViewNavigationCallbacks {
public:
    virtual ~WebViewNavigationCallbacks() = default;
    virtual void pageStarted(const QUrl& url) = 0;
    virtual void loadProgress(int percent) = 0;
    virtual void pageFinished(const QUrl& url) = 0;
    virtual void loadError(const WebViewLoadError& error) = 0;
    virtual void nativeViewReady() = 0;
    // A media request of the shown page, as the profile's rules saw it.
    virtual void capturedMediaResponse(const BrowserMediaRecord& media) = 0;
    // Whether the view follows a web address; anything but a web address is
    // refused before this is asked, and reported here answering false.
    virtual bool navigationRequestDecision(const QUrl& url, bool isMainFrame) = 0;
};

// Where the browser's Download of a found medium goes: the home screen's
// road for one address, with the page as its referer.
class BrowserMediaDownloads {
public:
    virtual ~BrowserMediaDownloads() = default;
    virtual void download(const BrowserMediaRecord& media, const QString& pageTitle) = 0;
};

// Hands an http(s) address to the desktop's own browser; false when it did not open.
class ExternalBrowser {
public:
    virtual ~ExternalBrowser() = default;
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

} // namespace korvel
