#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include "core/utils/json_fields.h"
#include "core/utils/url/platform_detector.h"

#include <QCryptographicHash>
#include <QSet>
#include <limits>
#include <stdexcept>

namespace korvel {

namespace {

const QStringList& defaultClients()
{
    static const QStringList clients{"default", "web_embedded"};
    return clients;
}

const QStringList& hlsClients()
{
    static const QStringList clients{"default", "web_embedded", "web_safari"};
    return clients;
}

const QSet<QString>& allowedAnonymousClients()
{
    static const QSet<QString> names{"default", "web",        "web_safari",  "web_embedded",  "web_creator",
                                     "web_music", "mweb",     "tv",          "tv_embedded",   "tv_simply",
                                     "tv_downgraded", "ios",  "android",     "android_vr",    "visionos"};
    return names;
}

const QSet<QString>& allowedAuthenticatedClients()
{
    static const QSet<QString> names{"default", "web",  "web_safari",  "web_embedded", "web_creator",
                                     "web_music", "mweb", "tv",        "tv_embedded",  "tv_downgraded"};
    return names;
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Distinct names from the allowed set, or none at all.
std::optional<QStringList> allowedOnly(const std::optional<QStringList>& names,
                                       const QSet<QString>& allowed) {
    if (!names)
        return std::nullopt;
    QStringList clients;
    for (const QString& name : *names) {
        if (!allowed.contains(name) || clients.contains(name))
            return std::nullopt;
        clients.append(name);
    }
    return clients;
}

std::optional<qint64> positive(std::optional<qint64> height)
{
    return height && *height >= 1 ? height : std::nullopt;
}

} // namespace

YouTubeExtractionReceipt YouTubeAttempt::receipt() const
{
    return {authMode, executionKey, policyRevision, policySource};
}

YouTubeAttemptPolicy YouTubeAttemptPolicy::builtin(const QString& ytdlpRelease)
{
    YouTubeAttemptPolicy policy;
    policy.anonymousClients = defaultClients();
    policy.authenticatedClients = defaultClients();
    policy.ytdlpRelease = ytdlpRelease;
    return policy;
}

std::optional<YouTubeAttemptPolicy> YouTubeAttemptPolicy::tryFromRemoteJson(YouTubePolicySource source,
                                                                             const QString& json,
                                                                             const QString& ytdlpRelease)
{
    if (source == YouTubePolicySource::builtin)
        return std::nullopt;
    const Json value = parseJsonLenient(json.toUtf8());
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    const auto revision = JsonLenient::optionalInteger(value, "revision");
    const auto anonymousFirst = JsonLenient::optionalBool(value, "anonymous_first");
    const auto pot = JsonLenient::optionalBool(value, "pot_when_authenticated");
    std::optional<bool> hls = true;
    if (const auto it = value.find("hls_fallback_enabled"); it != value.end() && !it->is_null())
        hls = JsonLenient::optionalBool(value, "hls_fallback_enabled");
    auto anonymous =
        allowedOnly(JsonLenient::optionalTextList(value, "anonymous"), allowedAnonymousClients());
    const auto authenticated =
        allowedOnly(JsonLenient::optionalTextList(value, "authenticated"), allowedAuthenticatedClients());
    if (!revision || *revision < 1 || *revision > std::numeric_limits<int>::max() || !anonymousFirst || !pot ||
        !hls || !anonymous || !authenticated)
        return std::nullopt;
    YouTubeAttemptPolicy policy;
    policy.source = source;
    policy.revision = int(*revision);
    policy.startsAnonymous = *anonymousFirst;
    policy.anonymousClients = anonymous->isEmpty() ? defaultClients() : *anonymous;
    policy.authenticatedClients = *authenticated;
    policy.potForAuthenticated = *pot;
    policy.allowsHlsFallback = *hls;
    policy.ytdlpRelease = ytdlpRelease;
    return policy;
}

YouTubeAttempt YouTubeAttemptPolicy::makeAttempt(YouTubeAuthMode authMode, int stageIndex,
                                                 bool requireWebViewSnapshot, bool allowsAuthModeRetry,
                                                 YouTubeTransport transport, bool allowLowerHlsQuality) const
{
    const bool authenticated = authMode == YouTubeAuthMode::authenticated;
    YouTubeAttempt attempt;
    attempt.authMode = authMode;
    attempt.stageIndex = stageIndex;
    attempt.requireWebViewSnapshot = requireWebViewSnapshot;
    attempt.allowCookieSnapshot = authenticated;
    attempt.clients = transport == YouTubeTransport::hls ? hlsClients()
                      : authenticated                    ? authenticatedClients
                                                         : anonymousClients;
    attempt.usesPoToken = transport == YouTubeTransport::direct && authenticated && potForAuthenticated;
    attempt.allowsAuthModeRetry = allowsAuthModeRetry;
    attempt.policyRevision = revision;
    attempt.policySource = source;
    attempt.transport = transport;
    attempt.allowLowerHlsQuality = allowLowerHlsQuality;

    QStringList lines{QStringLiteral("execution-key-schema-v2"), ytdlpRelease, toString(authMode),
                      flag(requireWebViewSnapshot), attempt.clients.join(u','), flag(attempt.usesPoToken)};
    if (attempt.usesPoToken)
        lines.append(potProviderVersion);
    if (transport != YouTubeTransport::direct)
        lines.append(toString(transport));
    if (transport == YouTubeTransport::hls)
        lines.append(flag(allowLowerHlsQuality));
    attempt.executionKey =
        QString::fromLatin1(QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
    return attempt;
}

YouTubeAttempt YouTubeAttemptPolicy::initialAttempt(bool requireWebViewSnapshot,
                                                    const std::optional<QString>& availability) const
{
    static const QSet<QString> gated{"needs_auth", "premium_only", "subscriber_only"};
    const bool needsAuth = availability && gated.contains(availability->trimmed().toLower());
    const auto mode = needsAuth || !startsAnonymous ? YouTubeAuthMode::authenticated : YouTubeAuthMode::anonymous;
    return makeAttempt(mode, 0, requireWebViewSnapshot, true);
}

std::optional<YouTubeAttempt> YouTubeAttemptPolicy::retryAfter(const YouTubeAttempt& attempt,
                                                               DownloadErrorCode errorCode, bool hasCookiesFile,
                                                               qint64 partialBytes) const
{
    // Once media data was written the run keeps its auth mode.
    if (!attempt.allowsAuthModeRetry || attempt.stageIndex != 0 || partialBytes > 0)
        return std::nullopt;
    using Code = DownloadErrorCode;
    bool switches = false;
    if (attempt.authMode == YouTubeAuthMode::anonymous) {
        switches = errorCode == Code::loginRequired || errorCode == Code::ageRestricted ||
                   errorCode == Code::accessDenied || (errorCode == Code::membershipRequired && hasCookiesFile);
    } else {
        switches = errorCode == Code::formatUnavailable || errorCode == Code::accessDenied;
    }
    if (!switches)
        return std::nullopt;
    const auto other = attempt.authMode == YouTubeAuthMode::anonymous ? YouTubeAuthMode::authenticated
                                                                      : YouTubeAuthMode::anonymous;
    return makeAttempt(other, 1, attempt.requireWebViewSnapshot, false);
}

YouTubeAttempt YouTubeAttemptPolicy::recoveryAttempt(YouTubeAuthMode authMode, bool requireWebViewSnapshot) const
{
    return makeAttempt(authMode, 1, requireWebViewSnapshot, false);
}

YouTubeAttempt YouTubeAttemptPolicy::hlsFallbackAttempt(bool allowLowerQuality, YouTubeAuthMode authMode,
                                                        bool requireWebViewSnapshot) const
{
    return makeAttempt(authMode, 2, requireWebViewSnapshot, false, YouTubeTransport::hls, allowLowerQuality);
}

bool YouTubeAttemptPolicy::receiptMatchesInitialAttempt(const std::optional<QString>& availability,
                                                        const std::optional<YouTubeExtractionReceipt>& receipt) const
{
    return receipt && receipt->executionKey == initialAttempt(false, availability).executionKey;
}

QString YouTubeAttemptPolicy::hlsFormatSelector(bool allowLowerQuality, bool audioOnly,
                                                std::optional<qint64> requestedHeight,
                                                std::optional<qint64> retainedHeight, std::optional<qint64> maxHeight)
{
    if (audioOnly)
        return QStringLiteral("bestaudio[protocol^=m3u8]/best[protocol^=m3u8]");
    requestedHeight = positive(requestedHeight);
    retainedHeight = positive(retainedHeight);
    maxHeight = positive(maxHeight);
    std::optional<qint64> height;
    if (maxHeight && requestedHeight)
        height = std::min(*maxHeight, *requestedHeight);
    else
        height = maxHeight ? maxHeight : requestedHeight ? requestedHeight : retainedHeight;
    QString filter;
    if (allowLowerQuality) {
        if (height)
            filter = QStringLiteral("[height<=%1]").arg(*height);
    } else {
        if (!height)
            throw std::logic_error("An exact HLS height is required when lower-quality fallback is disabled.");
        filter = QStringLiteral("[height=%1]").arg(*height);
    }
    return QStringLiteral("bestvideo[protocol^=m3u8]") + filter + QStringLiteral("+bestaudio[protocol^=m3u8]/best[protocol^=m3u8]") +
           filter;
}

bool YtDlpProcessPolicy::allowsScheduledRetry(const QString& downloadMethod, DownloadErrorCode errorCode,
                                              bool strictBrowserYouTube, bool youTubeRow)
{
    if (!DownloadErrorCodeX::isRetryable(errorCode) || strictBrowserYouTube)
        return false;
    const QString method = downloadMethod.trimmed().toLower();
    // A one-shot browser request is never repeated.
    if (method.endsWith(QStringLiteral("_post_once")))
        return false;
    if (method != QStringLiteral("ytdlp") && !method.startsWith(QStringLiteral("ytdlp_")))
        return true;
    using Code = DownloadErrorCode;
    switch (errorCode) {
    case Code::circuitBreakerOpen:
    case Code::networkOffline:
    case Code::networkTimeout:
    case Code::connectionRefused:
    case Code::serverError:
    case Code::sslError:
        return true;
    case Code::rateLimited:
    case Code::botWall:
        return !youTubeRow;
    default:
        return false;
    }
}

bool YtDlpProcessPolicy::isYouTubeRow(const QString& platform, const QString& url)
{
    return platform.trimmed().toLower() == QStringLiteral("youtube") ||
           PlatformDetector::detectPlatform(url) == VideoPlatform::youtube;
}

} // namespace korvel
