#pragma once

#include "features/vault/domain/secret_bytes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel::vault {

// Argon2id cost of a key wrap: memory in KiB, passes and lanes.
struct VaultKdfParams {
    int m = 19456;
    int t = 2;
    int p = 1;
    bool operator==(const VaultKdfParams&) const = default;
};

struct VaultEncryptResult {
    qint64 plainSize = 0;
    qint64 cipherSize = 0;
    // Of the plain content, 64 lower-case hex digits.
    QString sha256;
};

// The vault's byte formats, all keys descending from one 32-byte master key:
// - an object file "SVLT": a 48-byte header that is the associated data of
//   every 1 MiB chunk, then one framed ChaCha20-Poly1305 record per chunk,
//   under a key derived (HKDF-SHA-256) with a fresh salt per file;
// - a metadata blob "SVMD" with a key of its own per blob;
// - the wrapped master key, a compact JSON text sealed under an Argon2id key.
// The vault writes objects and metadata and never reads them back.
class SoftwareVaultCryptoService final {
public:
    static constexpr int kChunkSize = 1048576;
    static constexpr int kHeaderSize = 48;

    static SecretBytes generateMasterKey();
    // Throw VaultCryptoException "bad_format" / "wrong_key" on unwrap.
    static QByteArray wrapMasterKey(const SecretBytes& masterKey, const VaultKdfParams& params, const SecretBytes& secret);
    static SecretBytes unwrapMasterKey(const SecretBytes& secret, const QByteArray& wrapped);
    // Streams the source into a new destination (0600; an existing entry or a
    // link there fails) and syncs it to disk; a file error, or a source whose
    // size changes while it is read, throws FileSystemException and leaves
    // the partial destination.
    static VaultEncryptResult encryptFile(const QString& destination, const SecretBytes& masterKey,
                                          const QString& objectId, const QString& source);
    static QByteArray encryptMetadata(const SecretBytes& masterKey, const QByteArray& plaintext);

    // The first 16 bytes of SHA-256 over the UTF-8 id.
    static QByteArray objectIdHash(const QString& objectId);
    static QByteArray chunkNonce(quint64 index, bool final);
    static quint32 frameWord(quint32 length, bool final);
    static QByteArray buildHeader(const QByteArray& salt, const QString& objectId);
    // HKDF-SHA-256 with one 32-byte block of output.
    static SecretBytes deriveKey(const SecretBytes& inputKey, const QByteArray& salt, const QByteArray& label);
    static SecretBytes deriveObjectKey(const SecretBytes& masterKey, const QByteArray& salt);
    static SecretBytes deriveMetadataKey(const SecretBytes& masterKey, const QByteArray& salt);
    static QByteArray randomBytes(int count);
};

// Encrypts on a pool thread, which shares the caller's key until it is done;
// errors reach the awaiting caller.
QCoro::Task<VaultEncryptResult> encryptFileOnWorker(QString source, QString destination,
                                                    std::shared_ptr<const SecretBytes> masterKey, QString objectId);

} // namespace korvel::vault
