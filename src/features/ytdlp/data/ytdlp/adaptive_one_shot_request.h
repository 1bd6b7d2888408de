#pragma once

#include <QByteArray>
#include <QString>

namespace korvel {

enum class AdaptiveManifestHint { hls, dash, f4m };

// A browser POST that may be replayed once. The kept body is wiped when the
// request is discarded or destroyed.
class AdaptiveOneShotRequest final {
public:
    static constexpr qsizetype kMaxBodyBytes = 1048576;

    // Throws FormatException("adaptive_post_body_invalid") for a URL that is
    // not http(s) with a host, bad base64 or a body over 1 MiB.
    AdaptiveOneShotRequest(const QString& bodyBase64, AdaptiveManifestHint hint, QString remoteUrl);
    ~AdaptiveOneShotRequest();
    AdaptiveOneShotRequest(const AdaptiveOneShotRequest&) = delete;
    AdaptiveOneShotRequest& operator=(const AdaptiveOneShotRequest&) = delete;

    AdaptiveManifestHint hint() const { return m_hint; }
    const QString& remoteUrl() const { return m_remoteUrl; }
    const QByteArray& body() const { return m_body; }
    bool isDiscarded() const { return m_discarded; }
    void discard();

private:
    AdaptiveManifestHint m_hint;
    QString m_remoteUrl;
    QByteArray m_body;
    bool m_discarded = false;
};

} // namespace korvel
