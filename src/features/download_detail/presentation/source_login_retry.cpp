/*
 * Runs a site's sign-in and then the failed work again, as one coroutine per key. Failures of
 * either step are caught and come back as text, while a sign-in that was not completed ends
 * quietly with no message.
 */
#include "features/download_detail/presentation/source_login_retry.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/url/platform_detector.h"
#include "features/site_sign_in/domain/site_login.h"

#include <stdexcept>

namespace korvel {

SourceLoginRetry::SourceLoginRetry(std::shared_ptr<SiteLogin> login, std::shared_ptr<SignInCookies> cookies)
    : m_login(std::move(login))
    , m_cookies(std::move(cookies)) {
    if (!m_login || !m_cookies)
        throw std::invalid_argument("SourceLoginRetry needs the site sign-in and the sign-in cookies");
}

QCoro::Task<std::optional<QString>> SourceLoginRetry::run(QPointer<QObject> context, QString key, QString sourceUrl,
                                                          Retry retry) {
    const VideoPlatform platform = PlatformDetector::detectPlatform(sourceUrl);
    const std::optional<QString> loginUrl = PlatformDetector::getLoginUrl(platform);
    if (!loginUrl || !context || m_running.contains(key))
        co_return std::nullopt;
    // Keeps this object alive across the waits, so it must be owned by a shared_ptr. It is
    // declared before `flight`, and so outlives it.
    const std::shared_ptr<SourceLoginRetry> self = shared_from_this();
    m_running.insert(key);
    // Frees the key however the coroutine ends, so a later press can start again.
    struct Flight {
        SourceLoginRetry& owner;
        QString key;
        ~Flight() { owner.m_running.remove(key); }
    } flight{*self, key};
    const Caught<bool> signedIn = co_await caught(m_login->showLogin(platform, *loginUrl));
    std::exception_ptr failure = signedIn.exceptionOrNull();
    if (!failure && signedIn.dataOrThrow() && context) {
        // Must come before the retry, which would otherwise read the cookies from before the
        // sign-in.
        m_cookies->refreshFor(sourceUrl);
        failure = (co_await caught(retry())).exceptionOrNull();
    }
    if (!failure || !context)
        co_return std::nullopt;
    co_return AppExceptionX::readableMessage(failure, [](const QString& textKey) { return AppLocalizations::tr(textKey); });
}

} // namespace korvel
