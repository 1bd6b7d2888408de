#include "features/url_intake/presentation/sign_in_recovery.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/url_normalizer.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/url_intake/presentation/url_field.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kLoginRequiredHint = u"errorFeedback.hint.loginRequired"_s;
}

SignInRecovery::SignInRecovery(std::shared_ptr<HomeDownloadRoad> road,
                               std::shared_ptr<IntakePrompter> prompter,
                               std::shared_ptr<DownloadsNotifier> downloads, Lifetime flow,
                               UrlFieldHints& hints, QObject* parent)
    : QObject(parent)
    , m_road(std::move(road))
    , m_prompter(std::move(prompter))
    , m_downloads(std::move(downloads))
    , m_flow(std::move(flow))
    , m_hints(hints) {}

void SignInRecovery::log(LogLevel level, const QString& line) const {
    m_road->ports().reports->log(level, line);
}

QCoro::Task<> SignInRecovery::handleAutoLogin(QString url, qint64 downloadId, bool forceFreshSession) {
    const QString key = QString::number(downloadId) + u"|"_s + url;
    if (m_autoLoginInFlight.contains(key)) {
        log(LogLevel::debug, u"[Login] Auto-login already in flight for download "_s + QString::number(downloadId));
        co_return;
    }
    if (m_loginRetriedDownloadIds.contains(downloadId)) {
        if (m_flow) {
            m_hints.showError(kLoginRequiredHint);
        }
        co_return;
    }
    const Lifetime life(this);
    m_autoLoginInFlight.insert(key);
    auto recovering = caught(recoverSignIn(url, downloadId, forceFreshSession, key));
    const auto recovered = co_await std::move(recovering);
    if (life) {
        m_autoLoginInFlight.remove(key);
    }
    if (recovered.isFailure()) {
        std::rethrow_exception(recovered.exceptionOrNull());
    }
}

QCoro::Task<> SignInRecovery::recoverSignIn(QString url, qint64 downloadId, bool forceFreshSession,
                                            QString key) {
    const Lifetime life(this);
    if (!forceFreshSession && !m_freshCookieAttempts.contains(key)) {
        auto reading = readFreshCookiesFileForUrl(url);
        const CookieLease cookies = co_await std::move(reading);
        if (!life || !m_flow) {
            co_return;
        }
        if (cookies) {
            m_freshCookieAttempts.insert(key);
            retryFailedDownloadsAfterLogin(url, {downloadId});
            co_return;
        }
    }
    auto signingIn = showLoginAndRetryDownloads(url, downloadId);
    co_await std::move(signingIn);
}

// Every lease is a fresh export; the retry takes one of its own, so this
// one only tells whether there are cookies to retry with.
QCoro::Task<CookieLease> SignInRecovery::readFreshCookiesFileForUrl(QString url) {
    auto reading = m_road->leaseCookiesFor(std::move(url), LogLevel::warning, u"Cookie export failed, retrying without auth: "_s);
    co_return co_await std::move(reading);
}

QCoro::Task<> SignInRecovery::showLoginAndRetryDownloads(QString url, qint64 downloadId) {
    const VideoPlatform platform = PlatformDetector::detectPlatform(url);
    const std::optional<QString> loginUrl = PlatformDetector::getLoginUrl(platform);
    if (!loginUrl) {
        if (m_flow) {
            m_hints.showError(kLoginRequiredHint);
        }
        co_return;
    }
    const QString platformKey = name(platform).toLower();
    m_pendingLoginRetries[platformKey][url].insert(downloadId);
    if (m_loginDialogPlatforms.contains(platformKey)) {
        co_return;
    }
    m_loginDialogPlatforms.insert(platformKey);
    const Lifetime life(this);
    auto retrying = caught(retryAfterSignIn(platform, *loginUrl, platformKey));
    const auto retried = co_await std::move(retrying);
    if (life) {
        m_loginDialogPlatforms.remove(platformKey);
        m_pendingLoginRetries.remove(platformKey);
    }
    if (retried.isFailure()) {
        std::rethrow_exception(retried.exceptionOrNull());
    }
}

QCoro::Task<> SignInRecovery::retryAfterSignIn(VideoPlatform platform, QString loginUrl,
                                               QString platformKey) {
    const Lifetime life(this);
    auto signingIn = m_prompter->showPlatformLoginDialog(platform, loginUrl, true);
    const bool signedIn = co_await std::move(signingIn);
    if (!life || !signedIn) {
        co_return;
    }
    while (m_flow && !m_pendingLoginRetries.value(platformKey).isEmpty()) {
        const QHash<QString, QSet<qint64>> pass = std::exchange(m_pendingLoginRetries[platformKey], {});
        for (auto it = pass.cbegin(); it != pass.cend(); ++it) {
            auto reading = readFreshCookiesFileForUrl(it.key());
            co_await std::move(reading);
            if (!life || !m_flow) {
                break;
            }
            retryFailedDownloadsAfterLogin(it.key(), it.value());
        }
    }
}

void SignInRecovery::retryFailedDownloadsAfterLogin(const QString& url, const QSet<qint64>& ids) {
    if (!m_flow) {
        return;
    }
    const QString wanted = UrlNormalizer::normalize(url);
    for (const DownloadEntity& row : m_road->currentRows()) {
        if (row.status != DownloadStatus::failed || !ids.contains(row.id)) {
            continue;
        }
        const QString rowUrl = UrlNormalizer::normalize(row.url);
        const QString sourceUrl = UrlNormalizer::normalize(row.sourceUrl);
        const bool matches = (!rowUrl.isEmpty() && rowUrl == wanted) || (!sourceUrl.isEmpty() && sourceUrl == wanted);
        if (wanted.isEmpty() || !matches || m_loginRetriedDownloadIds.contains(row.id)) {
            continue;
        }
        const DownloadErrorCode code =
            DownloadErrorCodeX::fromStoredMessage(row.errorMessage)
                .value_or(DownloadErrorClassifier::classifyMessage(row.errorMessage.value_or(QString())));
        if (code != DownloadErrorCode::loginRequired && code != DownloadErrorCode::cookieDbLocked) {
            continue;
        }
        m_loginRetriedDownloadIds.insert(row.id);
        log(LogLevel::info, u"🔁 [Auth] Auto-retrying failed download %1 (errorCode=%2) after auth flow captured fresh cookies for %3"_s
                                .arg(row.id)
                                .arg(toString(code), url));
        detach(m_downloads->retryDownloadAccepted(row.id), this);
    }
}

} // namespace korvel
