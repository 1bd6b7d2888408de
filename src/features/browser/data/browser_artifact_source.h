#pragma once

#include "features/browser/domain/browser_artifact_manifest.h"
#include "features/browser/domain/browser_manifest_verifier.h"
#include "features/browser/domain/browser_release_settings.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <optional>
#include <memory>

class QNetworkReply;

namespace korvel {
class TimerSource;
}

namespace korvel::browser {

struct BrowserReplyCloser {
    void operator()(QNetworkReply* reply) const;
};
using BrowserDownloadReply = std::unique_ptr<QNetworkReply, BrowserReplyCloser>;

// The network side of a companion browser release: the signed manifest and
// the archive download, over HTTPS on a client of its own that follows no
// redirect. cancel() aborts whatever is in flight; later requests work.
class HttpKorvelBrowserArtifactSource {
public:
    struct Transport {
        // Certificates trusted beside the system's (a test server's).
        QList<QSslCertificate> extraTrusted;
        // A port on 127.0.0.1 that every release URL's host is swapped for
        // (a test server's); none fetches each URL as it stands.
        std::optional<quint16> loopbackPort;
    };

    HttpKorvelBrowserArtifactSource(KorvelBrowserReleaseSettings settings, TimerSource& timers,
                                    Transport transport = {});

    const Ed25519KorvelBrowserManifestVerifier& verifier() const { return m_verifier; }

    QCoro::Task<KorvelBrowserArtifactManifest> fetchManifest();
    // The response once its head is in (within 30 s); the body is the caller's.
    QCoro::Task<BrowserDownloadReply> openDownload(QUrl url);
    // The chunk that arrives next, empty at the end of the body; throws after
    // `idleSeconds` without one, or when the transfer failed.
    QCoro::Task<QByteArray> nextChunk(QNetworkReply& reply, int idleSeconds = 45);
    Json verifySignedEnvelope(const Json& envelope) const { return m_verifier.verify(envelope); }
    void cancel();

private:
    QNetworkRequest requestFor(const QUrl& url) const;

    KorvelBrowserReleaseSettings m_settings;
    TimerSource& m_timers;
    Transport m_transport;
    Ed25519KorvelBrowserManifestVerifier m_verifier;
    QNetworkAccessManager m_client;
};

} // namespace korvel::browser
