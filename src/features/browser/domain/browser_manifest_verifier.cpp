/*
 * Turns a signed envelope into its JSON payload, or throws an error whose code tells what was
 * wrong. verify() checks the configured key first, then the envelope's shape, then the signature
 * over the decoded payload bytes, and parses those bytes as JSON only once the signature holds.
 * The constructor merely stores the key id and key text; both are checked anew on each verify().
 */
#include "features/browser/domain/browser_manifest_verifier.h"

#include "core/utils/bounded_json.h"
#include "features/browser/domain/browser_release_error.h"
#include "features/browser/domain/strict_base64url.h"

#include <QRegularExpression>
#include <sodium.h>

namespace korvel::browser {

namespace {
// Manifests and attestations nest a few levels; anything deeper is hostile.
constexpr JsonLimits kPayloadLimits{16LL << 20, 64};
} // namespace

Ed25519KorvelBrowserManifestVerifier::Ed25519KorvelBrowserManifestVerifier(QString keyId, QString publicKey)
    : m_keyId(std::move(keyId))
    , m_publicKey(std::move(publicKey)) {}

bool Ed25519KorvelBrowserManifestVerifier::isKeyId(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return pattern.match(text).hasMatch();
}

QByteArray Ed25519KorvelBrowserManifestVerifier::checkedPublicKey() const {
    if (!isKeyId(m_keyId) || m_publicKey.isEmpty())
        throw BrowserReleaseError("browser_update_key_not_configured");
    return decodeStrictBase64Url(Json(m_publicKey.toStdString()), "browser_update_key_invalid",
                                 crypto_sign_PUBLICKEYBYTES);
}

Json Ed25519KorvelBrowserManifestVerifier::verify(const Json& envelope) const {
    // Runs once per process; sodium_init() returns 1 when the library was already initialised, so
    // only a negative result is a failure.
    static const int sodiumReady = sodium_init();
    if (sodiumReady < 0)
        throw BrowserReleaseError("browser_manifest_signature_invalid");
    // Comes before any look at the envelope, so a missing key is reported as such even when the
    // envelope is malformed too.
    const QByteArray key = checkedPublicKey();
    if (!envelope.is_object())
        throw BrowserReleaseError("browser_manifest_envelope_invalid");
    const auto keyId = envelope.find("keyId");
    const auto payload = envelope.find("payload");
    const auto signature = envelope.find("signature");
    if (keyId == envelope.end() || !keyId->is_string() || payload == envelope.end() ||
        !payload->is_string() || signature == envelope.end() || !signature->is_string())
        throw BrowserReleaseError("browser_manifest_envelope_invalid");
    // The exact length matters: crypto_sign_verify_detached takes no size for the signature or the
    // key and reads a fixed number of bytes from each.
    const QByteArray signatureBytes =
        decodeStrictBase64Url(*signature, "browser_manifest_envelope_invalid", crypto_sign_BYTES);
    const QByteArray payloadBytes = decodeStrictBase64Url(*payload, "browser_manifest_payload_invalid");
    // A signature by another key cannot verify with ours.
    if (QString::fromStdString(keyId->get_ref<const std::string&>()) != m_keyId ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signatureBytes.constData()),
                                    reinterpret_cast<const unsigned char*>(payloadBytes.constData()),
                                    size_t(payloadBytes.size()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        throw BrowserReleaseError("browser_manifest_signature_invalid");
    // fromUtf8 replaces malformed sequences instead of failing, so bytes that don't survive the
    // round trip were not valid UTF-8.
    if (QString::fromUtf8(payloadBytes).toUtf8() != payloadBytes)
        throw BrowserReleaseError("browser_manifest_payload_invalid");
    JsonReading reading = readBoundedJson(payloadBytes, kPayloadLimits);
    if (!reading || !reading.value.is_object())
        throw BrowserReleaseError("browser_manifest_payload_invalid");
    return std::move(reading.value);
}

} // namespace korvel::browser
