#pragma once

#include "core/services/web_view/web_view_environment.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class QQuickWebEngineProfile;

namespace korvel {

class WebEngineCookieMirror;
class WebEngineRequestInterceptor;

// The shared profile on Qt WebEngine: persistent storage in the profile
// folder, one per brand, with the mirror of its cookie store.
class WebEngineEnvironment final : public WebViewEnvironment {
public:
    ~WebEngineEnvironment() override;

    // Fails with WebViewPlatformError: "0x80070002" when QtWebEngineProcess
    // is missing, "0x80070005" when the profile folder cannot be made or
    // written. Completes once the cookie mirror is primed.
    static QCoro::Task<std::shared_ptr<WebEngineEnvironment>> open(QString profileFolder, QString brand,
                                                                   QString cacheFolder);
    // Where Qt looks for the web process; the QTWEBENGINE_PROCESS_PATH
    // variable comes first.
    static QString webProcessPath();

    QObject* profile() const override;
    std::shared_ptr<WebViewCookieManager> cookies() const override;
    QString profileFolder() const override { return m_folder; }
    void setRequestPolicy(std::shared_ptr<WebRequestPolicy> policy) override;
    void setPageUserAgent(const QUrl& page, const QByteArray& agent) override;
    QQuickWebEngineProfile* webEngineProfile() const { return m_profile.get(); }

private:
    WebEngineEnvironment() = default;

    QString m_folder;
    std::unique_ptr<QQuickWebEngineProfile> m_profile;
    std::shared_ptr<WebEngineCookieMirror> m_mirror;
    std::unique_ptr<WebEngineRequestInterceptor> m_interceptor;
};

} // namespace korvel
