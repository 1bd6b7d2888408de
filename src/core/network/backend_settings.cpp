/*
 * Builds the endpoint from two environment variables, trimming both so that a blank value counts
 * as unset and leaves the endpoint's default in place.
 */
#include "core/network/backend_settings.h"

#include "core/logging/app_logger.h"

namespace korvel {

BackendEndpoint backendEndpointFromEnvironment(const QProcessEnvironment& environment) {
    BackendEndpoint endpoint;
    if (const QString origin = environment.value(QStringLiteral("KORVEL_BACKEND_ORIGIN")).trimmed();
        !origin.isEmpty())
        endpoint.origin = origin;
    const QString certificate = environment.value(QStringLiteral("KORVEL_BACKEND_CA")).trimmed();
    if (certificate.isEmpty())
        return endpoint;
    // fromPath gives an empty list both for a missing file and for one without a PEM certificate,
    // so one check covers both.
    endpoint.extraTrusted = QSslCertificate::fromPath(certificate, QSsl::Pem);
    if (endpoint.extraTrusted.isEmpty())
        appLogger().warning(QStringLiteral("The backend's certificate could not be read: ") + certificate);
    return endpoint;
}

} // namespace korvel
