#pragma once

#include "features/browser/domain/web_view_navigation_callbacks.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class AppWebViewController;
class WebViewEnvironmentService;

// One video's preview before it is downloaded: its page in the shared web
// view profile (the watch page when the video's id is known), its title and
// channel, and the choices to open it in the desktop's browser or download
// it. A page may not leave YouTube's hosts in place: such a navigation opens
// in the desktop's browser instead.
class ExploreVideoPreview final : public QObject, public WebViewNavigationCallbacks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Explore destination")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString channel READ channel CONSTANT)
    Q_PROPERTY(QUrl address READ address CONSTANT)
    // "starting" while the web view environment starts, then "shown" or,
    // when it did not start, "unavailable".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QObject* webView READ webView NOTIFY changed)
public:
    ExploreVideoPreview(YouTubeSearchResult result, std::shared_ptr<WebViewEnvironmentService> environment,
                 std::shared_ptr<ExternalBrowser> browser, QObject* parent = nullptr);
    ~ExploreVideoPreview() override;

    QString title() const { return m_result.title; }
    QString channel() const { return m_result.channel.value_or(QString()); }
    QUrl address() const { return m_address; }
    QString view() const { return m_view; }
    bool loading() const { return m_loading; }
    QObject* webView() const;

    // Starts the web view environment, then shows the page.
    void start();
    // The result's own address in the desktop's browser; the preview stays.
    Q_INVOKABLE void openInBrowser();
    // The dialog closes first, then the download starts.
    Q_INVOKABLE void download();
    Q_INVOKABLE void close();

    void pageStarted(const QUrl& url) override;
    void loadProgress(int) override {}
    void pageFinished(const QUrl& url) override;
    void loadError(const WebViewLoadError& error) override;
    void nativeViewReady() override {}
    void capturedMediaResponse(const BrowserMediaRecord&) override {}
    bool navigationRequestDecision(const QUrl& url, bool isMainFrame) override;

Q_SIGNALS:
    void changed();
    void closeRequested();
    void downloadChosen(const QString& url);

private:
    QCoro::Task<> show();
    void open(const QUrl& url);

    YouTubeSearchResult m_result;
    QUrl m_address;
    std::shared_ptr<WebViewEnvironmentService> m_environment;
    std::shared_ptr<ExternalBrowser> m_browser;
    QString m_view = QStringLiteral("starting");
    bool m_loading = true;
    QPointer<AppWebViewController> m_webView;
};

} // namespace korvel
