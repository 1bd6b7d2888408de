#pragma once

#include "core/auth/native_cookie.h"
#include "core/auth/sign_in_pages.h"
#include "core/platform/timer_source.h"
#include "features/browser/domain/web_view_navigation_callbacks.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class ScriptAnswer;

// What the sign-in dialog needs beyond its page.
struct PlatformLoginServices {
    // The shared web view's cookies of a domain (never fails).
    std::function<QCoro::Task<QList<NativeCookie>>(QString domain)> readCookies;
    SignInPages pages;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<const Clock> clock;
    // A toast over the window; `warning` false is a success toast.
    std::function<void(bool warning, QString text)> toast;
};

// The sign-in dialog's state: watches the pages the user reaches, tells a
// finished sign-in from the URL and the site's cookies, checks that those
// cookies are really in the store and closes with true. Its web view
// (authentication mode) reports page events and answers script requests;
// it stores nothing itself.
class PlatformLoginController final : public QObject, public WebViewNavigationCallbacks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in opener")
    Q_PROPERTY(QString platform READ platform CONSTANT)
    Q_PROPERTY(QString properName READ properName CONSTANT)
    Q_PROPERTY(QUrl loginUrl READ loginUrl CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
public:
    enum Status { WaitingForLogin, LoginDetected, ExtractingCookies, Success, Failed };
    Q_ENUM(Status)

    PlatformLoginController(QString platform, QUrl loginUrl, PlatformLoginServices services,
                            QObject* parent = nullptr);
    ~PlatformLoginController() override;

    // The dialog table's marker rule; a platform without an entry never has it.
    static bool hasRequiredAuthMarker(const QString& platform, const QSet<QString>& names);
    // document.cookie as a web view returns it: trimmed, one pair of
    // matching quotes removed, trimmed again.
    static QString normalizeJavaScriptCookieResult(const QVariant& result);
    // "a=1; b=2" as secure, script-visible session cookies of `domain`.
    static QList<NativeCookie> documentCookiesToNativeCookies(const QString& text, const QString& domain);

    QString platform() const { return m_platform; }
    QString properName() const { return properNameOf(m_platform); }
    // The site's proper name, or the translated "this site".
    static QString properNameOf(const QString& platform);
    QUrl loginUrl() const { return m_loginUrl; }
    bool loading() const { return m_loading; }
    QString errorMessage() const { return m_errorMessage; }
    Status status() const { return m_status; }
    QString statusText() const;
    bool finishing() const { return m_finishing; }

    // Page events from the view.
    Q_INVOKABLE void pageStarted();
    Q_INVOKABLE void pageFinished(const QUrl& url) override;
    Q_INVOKABLE void pageFailed(const QString& description, bool mainFrame, bool unknown);

    // The web view's events; the dialog needs started, finished and errors.
    void pageStarted(const QUrl& url) override;
    void loadProgress(int) override {}
    void loadError(const WebViewLoadError& error) override;
    void nativeViewReady() override {}
    void capturedMediaResponse(const BrowserMediaRecord&) override {}
    bool navigationRequestDecision(const QUrl&, bool) override { return true; }
    Q_INVOKABLE void urlChanged(const QUrl& url) { m_currentUrl = url; }
    // The answer to a runScript request.
    Q_INVOKABLE void scriptFinished(int id, const QVariant& result);

    Q_INVOKABLE void donePressed();
    Q_INVOKABLE void reload();
    // The close button: the dialog ends without a sign-in.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void reloadRequested();
    // The view runs the script and answers with scriptFinished(id, result).
    void runScript(int id, const QString& script);
    // The dialog closes with this result.
    void finished(bool signedIn);

private:
    void setStatus(Status status);
    void checkLoginStatus(const QString& url);
    void markLoginDetected();
    void scheduleCompletionCheck();
    void completionDue();
    void startYouTubePolling();
    QCoro::Task<> pollYouTube();
    QCoro::Task<> validateAndFinish();
    QCoro::Task<bool> validate();
    void fail(const QString& message);
    QCoro::Task<bool> showSuccessAndClose();
    QCoro::Task<QString> readDocumentCookie();
    QCoro::Task<QVariant> evaluate(QString script);
    QString text(const QString& key) const;
    bool mounted() const { return !m_closed; }
    void log(int level, const QString& message) const;

    QString m_platform;
    QUrl m_loginUrl;
    PlatformLoginServices m_services;
    QUrl m_currentUrl;
    bool m_loading = true;
    QString m_errorMessage;
    Status m_status = WaitingForLogin;
    bool m_finishing = false;
    bool m_completionPending = false;
    bool m_pollInFlight = false;
    // State: the page was closed, by the person or after success.
    bool m_closed = false;
    std::unique_ptr<TimerSource::Handle> m_completionTimer;
    std::unique_ptr<TimerSource::Handle> m_readinessTimer;
    std::optional<Instant> m_readinessDeadline;
    int m_nextScriptId = 1;
    QHash<int, std::shared_ptr<ScriptAnswer>> m_scripts;
};

} // namespace korvel
