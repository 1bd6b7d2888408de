#pragma once

#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/web_view_navigation_callbacks.h"
#include "features/browser/presentation/app_web_view_controller.h"
#include "features/browser/presentation/browser_page_agent_host.h"
#include "features/browser/presentation/browser_view_values.h"

#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class BrowserPageBridge;
class WebViewEnvironmentService;
class WebViewExtensionDownloadService;

// One tab of the browser: its page's state as its web view reports it, the
// media found on the page, and its find-in-page count. A tab without an
// address shows the new tab page.
class BrowserTab final : public QObject, private WebViewNavigationCallbacks, private BrowserPageAgentHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the browser screen")
    Q_PROPERTY(korvel::AppWebViewController* controller READ controller CONSTANT)
    Q_PROPERTY(QUrl url READ url NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool newTabPage READ newTabPage NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int progress READ progress NOTIFY changed)
    Q_PROPERTY(bool secure READ secure NOTIFY changed)
    Q_PROPERTY(bool insecure READ insecure NOTIFY changed)
    Q_PROPERTY(Failure failure READ failure NOTIFY changed)
    Q_PROPERTY(QList<korvel::BrowserMediaItem> media READ media NOTIFY mediaChanged)
    Q_PROPERTY(QString externalOffer READ externalOffer NOTIFY changed)
    Q_PROPERTY(int findMatches READ findMatches NOTIFY findChanged)
    Q_PROPERTY(int findActive READ findActive NOTIFY findChanged)
    Q_PROPERTY(bool recovering READ recovering NOTIFY changed)
public:
    enum Failure { NoFailure, LoadFailed, CertificateRejected, PageCrashed };
    Q_ENUM(Failure)

    // `catalogs` answers the page agent's catalog requests over the tab's bridge.
    BrowserTab(QUrl url, const WebViewEnvironmentService& environment, std::shared_ptr<BrowserRequestRules> rules,
               std::shared_ptr<WebViewExtensionDownloadService> catalogs, QObject* parent = nullptr);
    ~BrowserTab() override;

    AppWebViewController* controller() const { return m_controller; }
    QUrl url() const { return m_url; }
    // The address as the bar shows it: international hosts in punycode.
    QString address() const;
    QString title() const;
    bool newTabPage() const { return m_url.isEmpty(); }
    bool loading() const { return m_loading; }
    int progress() const { return m_progress; }
    bool secure() const { return m_url.scheme() == u"https" && m_failure != CertificateRejected; }
    bool insecure() const { return m_url.scheme() == u"http"; }
    Failure failure() const { return m_failure; }
    QList<BrowserMediaItem> media() const;
    const QList<BrowserMediaRecord>& mediaRecords() const { return m_media; }
    // A mail link the page followed, for the person to hand to the desktop.
    QString externalOffer() const { return m_externalOffer.toString(); }
    int findMatches() const { return m_findMatches; }
    int findActive() const { return m_findActive; }
    // Another page agent reported its findings on the loaded page: the
    // application's own agent stays out of it until the next load.
    bool agentReportedHere() const { return m_agentReported; }
    // The failed download this tab was opened to recover, if it was.
    const std::optional<BrowserRecoverySession>& recovery() const { return m_recovery; }
    bool recovering() const { return m_recovery.has_value(); }

    // Loads a web address. An http one, or one typed without a scheme, falls
    // back to http for the session, marked not secure, when https cannot
    // connect.
    void navigate(const QUrl& url, bool typedWithoutScheme = false);
    // Loads the page of a failed download so that its media can be downloaded anew.
    void recover(const BrowserRecoverySession& session);

    Q_INVOKABLE void setTitle(const QString& title);
    Q_INVOKABLE void setFindResult(int matches, int active);
    Q_INVOKABLE void dismissExternalOffer();
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void changed();
    void mediaChanged();
    void findChanged();
    // A page finished loading: the history keeps it.
    void visited(const QUrl& url, const QString& title);
    // A page did not load: its host and the engine's code, for the error reports' trail.
    void failedToLoad(const QString& host, int code);
    // The page agent's download button was pressed on this tab's page.
    void downloadOptionsRequested();
    // The page's YouTube player data should be read afresh; `forced` even
    // when a fresh capture is kept.
    void youtubeSnapshotWanted(bool forced);

private:
    void pageStarted(const QUrl& url) override;
    void loadProgress(int percent) override;
    void pageFinished(const QUrl& url) override;
    void loadError(const WebViewLoadError& error) override;
    void nativeViewReady() override {}
    void capturedMediaResponse(const BrowserMediaRecord& media) override;
    bool navigationRequestDecision(const QUrl& url, bool isMainFrame) override;
    void openDownloadOptions() override { Q_EMIT downloadOptionsRequested(); }
    void catalogRequested() override { Q_EMIT youtubeSnapshotWanted(false); }
    void catalogResolved(const Json& catalog) override;
    void agentReported(int count) override;
    std::optional<QString> newestGvsPoToken(const QString& page) const override;
    void addressChanged(const QUrl& url);
    void clearMedia();

    std::shared_ptr<BrowserRequestRules> m_rules;
    AppWebViewController* m_controller = nullptr;
    QUrl m_url;
    QString m_title;
    bool m_loading = false;
    int m_progress = 0;
    Failure m_failure = NoFailure;
    QUrl m_insecureFallback;
    QList<BrowserMediaRecord> m_media;
    // The names the page's platform catalog gave its entries: label and kind key.
    // By address and format: a page's formats share its address.
    QHash<std::pair<QUrl, QString>, std::pair<QString, QString>> m_catalogNames;
    BrowserPageBridge* m_bridge = nullptr;
    bool m_agentReported = false;
    QUrl m_externalOffer;
    int m_findMatches = 0;
    int m_findActive = 0;
    std::optional<BrowserRecoverySession> m_recovery;
};

} // namespace korvel
