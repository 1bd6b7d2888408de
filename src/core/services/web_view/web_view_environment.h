#pragma once

#include "core/errors/coded_error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <exception>
#include <memory>
#include <string>

namespace korvel {

class WebViewCookieManager;
class WebRequestPolicy;

// The one persistent web view profile of the process, shared by every web
// view of the application, with its cookie store.
class WebViewEnvironment {
public:
    virtual ~WebViewEnvironment() = default;
    // The profile object the views are built on (a QML WebEngineProfile).
    virtual QObject* profile() const = 0;
    virtual std::shared_ptr<WebViewCookieManager> cookies() const = 0;
    virtual QString profileFolder() const = 0;
    // Puts every request of the profile through `policy` from now on; null
    // lets them all pass.
    virtual void setRequestPolicy(std::shared_ptr<WebRequestPolicy> policy) = 0;
    // Sends `agent` as the user agent of `page` and of every request made
    // for it; an empty agent gives the page the profile's own again. The
    // profile keeps one user agent for all its views, the sign-in's too.
    virtual void setPageUserAgent(const QUrl& page, const QByteArray& agent) = 0;
};

// A failure of the web view platform with its code; "0x80070002" means the
// web view runtime is not installed.
class WebViewPlatformError final : public CodedError<> {
public:
    WebViewPlatformError(QString code, QString message);
    const QString& message() const { return m_message; }

    static constexpr const char* runtimeMissingCode = "0x80070002";

private:
    QString m_message;
};

// Why the shared environment did not start.
class WebViewEnvironmentInitializationException final : public std::exception {
public:
    explicit WebViewEnvironmentInitializationException(QString message, std::exception_ptr cause = nullptr);
    const QString& message() const { return m_message; }
    std::exception_ptr cause() const { return m_cause; }
    // The cause is a platform error whose code, lower-cased, is "0x80070002".
    bool runtimeMissing() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::exception_ptr m_cause;
    std::string m_what;
};

} // namespace korvel
