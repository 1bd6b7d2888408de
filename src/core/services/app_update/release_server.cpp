/*
 * Works out which origin serves the releases and which extra certificates its TLS accepts, from
 * two environment variables with the caller's origin as fallback.
 */
#include "core/services/app_update/release_server.h"

#include "core/logging/app_logger.h"

#include <QNetworkRequest>
#include <QSslConfiguration>

namespace korvel {

QString ReleaseServer::manifestUrl(const QString& brandId) const {
    return origin + QStringLiteral("/releases/") + brandId + QStringLiteral("/stable/version.json");
}

void trustAlso(QNetworkRequest& request, const QList<QSslCertificate>& certificates) {
    if (certificates.isEmpty())
        return;
    QSslConfiguration tls = request.sslConfiguration();
    tls.addCaCertificates(certificates);
    request.setSslConfiguration(tls);
}

ReleaseServer ReleaseServer::fromEnvironment(const QString& defaultOrigin) {
    ReleaseServer server;
    const QString origin = qEnvironmentVariable("KORVEL_RELEASE_SERVER").trimmed();
    server.origin = origin.isEmpty() ? defaultOrigin : origin;
    // The path appended later starts with a slash, so "host//" is cut to "host" here.
    while (server.origin.endsWith(QLatin1Char('/')))
        server.origin.chop(1);
    const QString certificate = qEnvironmentVariable("KORVEL_RELEASE_CA").trimmed();
    if (!certificate.isEmpty()) {
        server.extraTrusted = QSslCertificate::fromPath(certificate, QSsl::Pem);
        // An unreadable file yields an empty list: it is logged, and trustAlso then leaves
        // requests on their own TLS settings.
        if (server.extraTrusted.isEmpty())
            appLogger().warning(
                QStringLiteral("Update: the release server's certificate could not be read: ") + certificate);
    }
    return server;
}

} // namespace korvel
