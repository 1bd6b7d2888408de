/*
 * Declares one YouTube run attempt as plain value data, together with the policy that builds such
 * attempts and judges what may follow a failure. A caller takes a policy from the builtin rules or
 * from remote JSON, asks it for a first attempt, and hands the failed attempt back with its error
 * code to get the next one. The attempt builders are const, so one policy can serve a whole chain
 * of attempts without carrying state between them. Scheduler-level retry checks for stored rows
 * sit beside it as free functions.
 */
#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/youtube_extraction_receipt.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

struct YouTubeAttempt {
    YouTubeAuthMode authMode = YouTubeAuthMode::anonymous;
    int stageIndex = 0;
    bool requireWebViewSnapshot = false;
    bool allowCookieSnapshot = false;
    QStringList clients;
    bool usesPoToken = false;
    bool allowsAuthModeRetry = false;
    int policyRevision = 1;
    YouTubePolicySource policySource = YouTubePolicySource::builtin;
    // SHA-256 over everything that shapes the run, in lower-case hex.
    QString executionKey;
    YouTubeTransport transport = YouTubeTransport::direct;
    bool allowLowerHlsQuality = true;

    YouTubeExtractionReceipt receipt() const;
    // Compares every field, executionKey and the policy source included, so two attempts with the
    // same clients but different keys are unequal. A newly added field joins the comparison by
    // itself.
    bool operator==(const YouTubeAttempt&) const = default;
};

// The rule book from which the attempts of a YouTube run are made.
struct YouTubeAttemptPolicy {
    static inline const QString potProviderVersionValue = QStringLiteral("2.0.0");

    YouTubePolicySource source = YouTubePolicySource::builtin;
    int revision = 1;
    bool startsAnonymous = true;
    QStringList anonymousClients;
    QStringList authenticatedClients;
    bool potForAuthenticated = true;
    bool allowsHlsFallback = true;
    QString ytdlpRelease;
    QString potProviderVersion = potProviderVersionValue;

    // Yields a policy unconditionally, unlike tryFromRemoteJson, so it can stand in when the
    // remote text gives none.
    static YouTubeAttemptPolicy builtin(const QString& ytdlpRelease);
    // None for the builtin source or for any malformed policy.
    static std::optional<YouTubeAttemptPolicy> tryFromRemoteJson(YouTubePolicySource source, const QString& json,
                                                                  const QString& ytdlpRelease);

    YouTubeAttempt initialAttempt(bool requireWebViewSnapshot,
                                  const std::optional<QString>& availability = std::nullopt) const;
    // The empty optional means no follow-up attempt, so test the result before reading it.
    std::optional<YouTubeAttempt> retryAfter(const YouTubeAttempt& attempt, DownloadErrorCode errorCode,
                                             bool hasCookiesFile, qint64 partialBytes = 0) const;
    YouTubeAttempt recoveryAttempt(YouTubeAuthMode authMode, bool requireWebViewSnapshot) const;
    YouTubeAttempt hlsFallbackAttempt(bool allowLowerQuality, YouTubeAuthMode authMode,
                                      bool requireWebViewSnapshot) const;
    bool receiptMatchesInitialAttempt(const std::optional<QString>& availability,
                                      const std::optional<YouTubeExtractionReceipt>& receipt) const;

    // Throws std::logic_error (a state error) when lower quality is refused and no height is known.
    static QString hlsFormatSelector(bool allowLowerQuality, bool audioOnly, std::optional<qint64> requestedHeight,
                                     std::optional<qint64> retainedHeight, std::optional<qint64> maxHeight);

private:
    // The trailing defaults repeat those of YouTubeAttempt (direct transport, lower HLS quality
    // allowed); keep the two places in step.
    YouTubeAttempt makeAttempt(YouTubeAuthMode authMode, int stageIndex, bool requireWebViewSnapshot,
                               bool allowsAuthModeRetry, YouTubeTransport transport = YouTubeTransport::direct,
                               bool allowLowerHlsQuality = true) const;
};

// Whether the scheduler may retry a failed row on its own.
namespace YtDlpProcessPolicy {
// The last two arguments are both bool, so swapping them compiles without a warning.
bool allowsScheduledRetry(const QString& downloadMethod, DownloadErrorCode errorCode, bool strictBrowserYouTube,
                          bool youTubeRow);
bool isYouTubeRow(const QString& platform, const QString& url);
} // namespace YtDlpProcessPolicy

} // namespace korvel
