#include "features/browser/data/browser_artifact_source.h"

#include "core/errors/app_exception.h"
#include "core/network/bounded_http_get.h"
#include "core/services/app_update/release_server.h"
#include "core/services/app_update/reply_wait.h"
#include "core/utils/bounded_json.h"
#include "features/browser/domain/browser_release_error.h"

#include <QNetworkReply>

namespace korvel::browser {

namespace {
using namespace std::chrono_literals;

constexpr qint64 kMaxManifestBytes = 65536;
constexpr JsonLimits kManifestLimits{kMaxManifestBytes, 64};
const QString kManifestTimeout = QStringLiteral("The release manifest did not answer in time");

QSet<QString> allowedHosts(const QUrl& manifestUrl, const QString& downloadHosts) {
    QSet<QString> hosts{manifestUrl.host().toLower()};
    for (const QString& host : downloadHosts.split(QLatin1Char(','))) {
        const QString trimmed = host.trimmed().toLower();
        if (!trimmed.isEmpty())
            hosts.insert(trimmed);
    }
    return hosts;
}
} // namespace

void BrowserReplyCloser::operator()(QNetworkReply* reply) const {
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

HttpKorvelBrowserArtifactSource::HttpKorvelBrowserArtifactSource(KorvelBrowserReleaseSettings settings,
                                                                 TimerSource& timers, Transport transport)
    : m_settings(std::move(settings))
    , m_timers(timers)
    , m_transport(std::move(transport))
    , m_verifier(m_settings.browserUpdateKeyId, m_settings.browserUpdatePublicKey) {
    // A redirect could carry the download to a host the manifest never named.
    m_client.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QNetworkRequest HttpKorvelBrowserArtifactSource::requestFor(const QUrl& url) const {
    QUrl fetched = url;
    if (m_transport.loopbackPort) {
        fetched.setHost(QStringLiteral("127.0.0.1"));
        fetched.setPort(*m_transport.loopbackPort);
    }
    QNetworkRequest request(fetched);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    trustAlso(request, m_transport.extraTrusted);
    return request;
}

QCoro::Task<KorvelBrowserArtifactManifest> HttpKorvelBrowserArtifactSource::fetchManifest() {
    const QUrl manifestUrl(m_settings.browserManifestUrl, QUrl::StrictMode);
    if (m_settings.browserManifestUrl.isEmpty() || !isPlainHttpsUrl(manifestUrl))
        throw BrowserReleaseError("browser_manifest_not_configured");
    QNetworkRequest request = requestFor(manifestUrl);
    request.setRawHeader("Accept", "application/json");
    // Nothing of the source is touched after the request: it may be gone.
    const Ed25519KorvelBrowserManifestVerifier verifier = m_verifier;
    const QSet<QString> hosts = allowedHosts(manifestUrl, m_settings.browserDownloadHosts);
    BoundedHttpAnswer answer;
    try {
        answer = co_await boundedHttpGet(
            m_client, m_timers, request,
            {kMaxManifestBytes, 30s, kManifestTimeout, std::optional<Microseconds>(30s)});
    } catch (const PlainException& error) {
        if (error.message() == QLatin1String("The answer is larger than allowed"))
            throw BrowserReleaseError("browser_manifest_too_large");
        throw;
    }
    if (answer.status != 200)
        throw BrowserReleaseError(QStringLiteral("browser_manifest_http_%1").arg(answer.status));
    if (QString::fromUtf8(answer.body).toUtf8() != answer.body)
        throw std::runtime_error("the release manifest is not UTF-8");
    JsonReading envelope = readBoundedJson(answer.body, kManifestLimits);
    if (!envelope)
        throw std::runtime_error("the release manifest is not JSON");
    if (!envelope.value.is_object())
        throw BrowserReleaseError("browser_manifest_not_object");
    co_return KorvelBrowserArtifactManifest::fromJson(verifier.verify(envelope.value), hosts, manifestUrl);
}

QCoro::Task<BrowserDownloadReply> HttpKorvelBrowserArtifactSource::openDownload(QUrl url) {
    BrowserDownloadReply reply(m_client.get(requestFor(url)));
    TimerSource& timers = m_timers;
    while (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        if (reply->isFinished())
            throw std::runtime_error("the release download failed: " + reply->errorString().toStdString());
        const bool heard = co_await ReplyWait(reply.get(), timers, 30s);
        if (!heard)
            throw std::runtime_error("the release download did not answer in time");
    }
    co_return reply;
}

QCoro::Task<QByteArray> HttpKorvelBrowserArtifactSource::nextChunk(QNetworkReply& reply, int idleSeconds) {
    TimerSource& timers = m_timers;
    while (reply.bytesAvailable() == 0) {
        if (reply.isFinished()) {
            if (reply.error() != QNetworkReply::NoError)
                throw std::runtime_error("the release download failed: " + reply.errorString().toStdString());
            co_return QByteArray();
        }
        const bool heard = co_await ReplyWait(&reply, timers, std::chrono::seconds(idleSeconds));
        if (!heard)
            throw std::runtime_error("the release download stalled");
    }
    co_return reply.read(1 << 20);
}

void HttpKorvelBrowserArtifactSource::cancel() {
    // Aborting ends each request with an error its awaiter sees; the client
    // itself stays usable.
    for (QNetworkReply* reply : m_client.findChildren<QNetworkReply*>())
        if (!reply->isFinished())
            reply->abort();
}

} // namespace korvel::browser
