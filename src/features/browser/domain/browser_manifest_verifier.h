#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

namespace korvel::browser {

// Checks a signed envelope {"keyId", "payload", "signature"}: the payload is
// base64url bytes, the signature an Ed25519 signature of those bytes by the
// configured key.
class Ed25519KorvelBrowserManifestVerifier {
public:
    Ed25519KorvelBrowserManifestVerifier(QString keyId, QString publicKey);

    // The payload decoded into a JSON object; throws BrowserReleaseError.
    Json verify(const Json& envelope) const;

    static bool isKeyId(const QString& text);

private:
    QByteArray checkedPublicKey() const;

    QString m_keyId;
    QString m_publicKey;
};

} // namespace korvel::browser
