#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

class QNetworkRequest;

namespace korvel {

// Where the brand's releases are published: the release manifest at
// "/releases/<brand>/stable/version.json" below the origin. A staging or test
// server stands in through KORVEL_RELEASE_SERVER (its origin) and
// KORVEL_RELEASE_CA (a PEM file trusted beside the system's certificates for
// the manifest and the packages).
struct ReleaseServer {
    QString origin;
    QList<QSslCertificate> extraTrusted;

    QString manifestUrl(const QString& brandId) const;

    static ReleaseServer fromEnvironment(const QString& defaultOrigin);
};

// The request's TLS also trusts `certificates`.
void trustAlso(QNetworkRequest& request, const QList<QSslCertificate>& certificates);

} // namespace korvel
