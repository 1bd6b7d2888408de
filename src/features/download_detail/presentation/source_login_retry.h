#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SiteLogin;

// The cookie file a download of a URL reads, made again from the web view's
// cookies once the person has signed in, so the retry runs signed in.
class SignInCookies {
public:
    virtual ~SignInCookies() = default;
    virtual void refreshFor(const QString& sourceUrl) = 0;
};

// The site's sign-in for a failed source, then its retry. One flight per
// key ("download:" or "execution:" and the id): a second press while the
// dialog is open does nothing, whichever view it came from.
class SourceLoginRetry final : public std::enable_shared_from_this<SourceLoginRetry> {
public:
    using Retry = std::function<QCoro::Task<>()>;

    SourceLoginRetry(std::shared_ptr<SiteLogin> login, std::shared_ptr<SignInCookies> cookies);

    // Nothing when the site has no sign-in page, the context has gone or the
    // key is in flight. After a sign-in, with the context still there, the
    // URL's cookie file is made anew and `retry` is awaited. Answers the
    // readable message of a failure, none otherwise.
    QCoro::Task<std::optional<QString>> run(QPointer<QObject> context, QString key, QString sourceUrl, Retry retry);
    bool running(const QString& key) const { return m_running.contains(key); }

private:
    std::shared_ptr<SiteLogin> m_login;
    std::shared_ptr<SignInCookies> m_cookies;
    QSet<QString> m_running;
};

} // namespace korvel
