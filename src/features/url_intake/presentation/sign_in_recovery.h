#pragma once

#include "features/download_submission/domain/home_download_road.h"
#include "features/url_intake/presentation/intake_prompter.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class UrlFieldHints;

// Sign-in recovery of downloads that failed for want of a sign-in: a fresh
// cookie export retries a row once; without cookies the platform's sign-in
// dialog opens, one per platform, and every row that asked while it showed
// is retried after it. A row is retried at most once; asked again it gets
// the URL field's sign-in hint.
class SignInRecovery final : public QObject {
public:
    // `flow` ends once the home flows are disposed; `hints` shows
    // a message key under the URL field.
    SignInRecovery(std::shared_ptr<HomeDownloadRoad> road, std::shared_ptr<IntakePrompter> prompter,
                   std::shared_ptr<DownloadsNotifier> downloads, Lifetime flow,
                   UrlFieldHints& hints, QObject* parent = nullptr);

    QCoro::Task<> handleAutoLogin(QString url, qint64 downloadId, bool forceFreshSession = false);
    bool wasRetriedAfterLogin(qint64 downloadId) const { return m_loginRetriedDownloadIds.contains(downloadId); }

private:
    QCoro::Task<CookieLease> readFreshCookiesFileForUrl(QString url);
    // A fresh export of the URL's cookies retries at once; without one, or
    // when a fresh session is asked for, the platform's sign-in opens.
    QCoro::Task<> recoverSignIn(QString url, qint64 downloadId, bool forceFreshSession, QString key);
    QCoro::Task<> showLoginAndRetryDownloads(QString url, qint64 downloadId);
    // Shows the platform's sign-in once; after a sign-in, retries every
    // download that waited for it, those added meanwhile included.
    QCoro::Task<> retryAfterSignIn(VideoPlatform platform, QString loginUrl, QString platformKey);
    void retryFailedDownloadsAfterLogin(const QString& url, const QSet<qint64>& ids);
    void log(LogLevel level, const QString& line) const;

    std::shared_ptr<HomeDownloadRoad> m_road;
    std::shared_ptr<IntakePrompter> m_prompter;
    std::shared_ptr<DownloadsNotifier> m_downloads;
    Lifetime m_flow;
    UrlFieldHints& m_hints;

    QSet<QString> m_autoLoginInFlight;
    QSet<QString> m_freshCookieAttempts;
    QSet<qint64> m_loginRetriedDownloadIds;
    QSet<QString> m_loginDialogPlatforms;
    QHash<QString, QHash<QString, QSet<qint64>>> m_pendingLoginRetries;
};

} // namespace korvel
