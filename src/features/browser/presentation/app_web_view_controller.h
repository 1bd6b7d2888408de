#pragma once

#include "features/browser/domain/web_view_navigation_callbacks.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace korvel {

class WebViewEnvironment;
class WebViewEnvironmentService;

// One web view of the application (a browser tab, the sign-in dialog) on
// the shared profile. The view (AppWebView.qml) reports its page events
// here and this hands them to the owner's callbacks; it decides which
// addresses the view may follow and runs scripts for the owner.
class AppWebViewController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the owner of a web view")
    Q_PROPERTY(QObject* profile READ profile CONSTANT)
    Q_PROPERTY(QUrl initialUrl READ initialUrl CONSTANT)
    Q_PROPERTY(bool authentication READ authentication CONSTANT)
    Q_PROPERTY(QString userAgent READ userAgent CONSTANT)
    // The object the page agent's bridge reaches over the web channel, in
    // the application's own script world; none in authentication mode.
    Q_PROPERTY(QObject* pageBridge READ pageBridge CONSTANT)
public:
    struct Options {
        AppWebViewMode mode = AppWebViewMode::standard;
        // Empty: the profile's own. Otherwise sent as the first page's user
        // agent and that of every request made for it, while the view lives.
        QString userAgent;
        // Whether the page agent may run (the media agent policy).
        bool mediaAgent = true;
    };

    // Where a script runs: among the page's own scripts, or in the
    // application's world, which shares the document but no script global.
    enum class ScriptWorld { page = 0, application = 1 };

    // Fails with "The persistent WebView2 environment is not initialized"
    // unless the environment started. `rules` (optional) reports the
    // media requests of the shown page.
    AppWebViewController(WebViewNavigationCallbacks& callbacks, QUrl initialUrl,
                         const WebViewEnvironmentService& environment, Options options,
                         std::shared_ptr<BrowserRequestRules> rules = nullptr, QObject* parent = nullptr);
    ~AppWebViewController() override;

    QObject* profile() const;
    QUrl initialUrl() const { return m_initialUrl; }
    bool authentication() const { return m_options.mode == AppWebViewMode::authentication; }
    QString userAgent() const { return m_options.userAgent; }
    // A random text made with a standard-mode view whose agent may run,
    // fixed for its life; it never enters the page's own world.
    const std::optional<QString>& mediaBridgeToken() const { return m_mediaBridgeToken; }
    QObject* pageBridge() const { return m_pageBridge; }
    // Set once by the owner before the view is shown; ignored without a token.
    void setPageBridge(QObject* bridge);

    void reload() { Q_EMIT reloadRequested(); }
    void load(const QUrl& url) { Q_EMIT loadRequested(url); }
    std::optional<QString> currentUrl() const;
    // Whether a script sent to the view still waits for its answer.
    bool awaitsScripts() const { return !m_pendingScripts.empty(); }
    // The script's result, or none when the view did not answer in time.
    QCoro::Task<std::optional<QVariant>> runJavaScriptReturningResult(QString script,
                                                                      std::chrono::milliseconds timeout,
                                                                      ScriptWorld world = ScriptWorld::page);

    // From the view.
    Q_INVOKABLE void started(const QUrl& url);
    Q_INVOKABLE void progressed(int percent);
    Q_INVOKABLE void finished(const QUrl& url);
    Q_INVOKABLE void failed(const QString& description, bool unknown, bool mainFrame, const QUrl& url,
                            int code = 0);
    Q_INVOKABLE void ready();
    // The view refused the page's certificate.
    Q_INVOKABLE void certificateRefused(const QUrl& url, const QString& description);
    Q_INVOKABLE void urlChanged(const QUrl& url);
    // Whether the view follows `url`: only web addresses and the new tab page.
    Q_INVOKABLE bool allowNavigation(const QUrl& url, bool mainFrame);
    Q_INVOKABLE void scriptFinished(int id, const QVariant& result);
    // The engine wanted to save a file itself; it was cancelled and its
    // address is offered with the page's media instead.
    Q_INVOKABLE void downloadRefused(const QUrl& url);

Q_SIGNALS:
    void reloadRequested();
    void loadRequested(const QUrl& url);
    // The view runs the script in `world` (a ScriptWorld) and answers with
    // scriptFinished(id, result).
    void runScript(int id, const QString& script, int world);
    // The page changed its own address without a load (history.pushState,
    // a fragment): no callback reports that, and the owner's address follows it.
    void addressChanged(const QUrl& url);

private:
    struct PendingScript;

    void reportMedia(const QUrl& page);

    WebViewNavigationCallbacks& m_callbacks;
    QUrl m_initialUrl;
    Options m_options;
    std::shared_ptr<WebViewEnvironment> m_environment;
    std::shared_ptr<BrowserRequestRules> m_rules;
    QUrl m_currentUrl;
    std::optional<QString> m_mediaBridgeToken;
    QPointer<QObject> m_pageBridge;
    int m_mediaReported = 0;
    int m_nextScript = 1;
    // Each wait's own latch, opened by the answer, its time-out or this
    // controller's end, so that no waiting script outlives the view.
    std::map<int, std::shared_ptr<PendingScript>> m_pendingScripts;
};

} // namespace korvel
