/*
 * Seals vault data with ChaCha20-Poly1305 under keys that all come from one master key. That key
 * is itself stored as a JSON record, sealed under an Argon2id key made from the user's secret, and
 * unwrapMasterKey reverses wrapMasterKey. Metadata blobs and files get their own keys through
 * deriveKey, from the master key, a fresh random salt and a purpose label. Files go through
 * encryptFile as a header followed by framed, separately sealed chunks, while a second thread
 * hashes the plain text; encryptFileOnWorker runs that off the calling thread. No state is kept
 * between calls, so the salt and nonce needed for opening travel inside the output.
 */
#include "features/vault/data/vault_crypto_service.h"

#include "core/crypto/sha256.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/json_fields.h"
#include "features/vault/data/vault_background_digest.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_sealer.h"

#include <QFile>
#include <cerrno>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sodium.h>
#include <stdexcept>

namespace korvel::vault {

namespace {

// The label goes into the key derivation, so one master key and one salt still give unrelated keys
// for objects and metadata. Changing the text changes the derived keys, and data sealed earlier no
// longer opens.
const QByteArray& vaultObjectKeyLabel() {
    static const QByteArray label = QByteArrayLiteral("korvel.vault.object-key.v1");
    return label;
}

const QByteArray& vaultMetadataKeyLabel() {
    static const QByteArray label = QByteArrayLiteral("korvel.vault.metadata-key.v1");
    return label;
}

// Unlike the two labels above, this one derives nothing: it is the associated data of the wrapped
// master key, and wrapping and unwrapping must pass the same bytes or the tag check fails.
const QByteArray& vaultKeyWrapLabel() {
    static const QByteArray label = QByteArrayLiteral("korvel.vault.key-wrap.v1");
    return label;
}

constexpr int kVaultKeyBytes = 32;
constexpr int kVaultSaltBytes = 16;
constexpr int kVaultNonceBytes = 12;
constexpr int kVaultTagBytes = 16;

// sodium_init returns 1 when the library is already running, so repeated calls pass and just a
// negative result is a failure.
void requireSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
}

const uchar* vaultBytes(const QByteArray& bytes) {
    return reinterpret_cast<const uchar*>(bytes.constData());
}

// Returns 32 bytes. The state holds material computed from the key, hence the wipe before it
// leaves the stack.
SecretBytes hmacSha256(const SecretBytes& key, QByteArrayView data) {
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const uchar*>(data.data()), quint64(data.size()));
    SecretBytes out(crypto_auth_hmacsha256_BYTES);
    crypto_auth_hmacsha256_final(&state, out.data());
    sodium_memzero(&state, sizeof state);
    return out;
}

// The result is the cipher text followed by the 16-byte tag, so an empty input still gives 16
// bytes.
QByteArray sealVault(const SecretBytes& key, const QByteArray& nonce, QByteArrayView plain, QByteArrayView associated) {
    QByteArray sealed(plain.size() + kVaultTagBytes, Qt::Uninitialized);
    VaultSealer(key).seal(nonce, associated, plain, reinterpret_cast<uchar*>(sealed.data()));
    return sealed;
}

// Stretches the user's secret into the 32-byte key that wraps the master key. The salt must be
// exactly 16 bytes, because crypto_pwhash takes a bare pointer and reads that many.
SecretBytes deriveKek(const SecretBytes& secret, const QByteArray& salt, const VaultKdfParams& params) {
    // The library computes Argon2id with a single lane.
    if (params.p != 1 || params.t < 1 || params.m < 8)
        throw VaultCryptoException(QStringLiteral("bad_format"));
    SecretBytes kek(kVaultKeyBytes);
    // params.m counts KiB while libsodium wants bytes: m = 65536 asks for 64 MiB. Failure here
    // usually means that memory could not be had, so it is raised as a runtime error and not as a
    // format or key error.
    if (crypto_pwhash(kek.data(), quint64(kek.size()), reinterpret_cast<const char*>(secret.data()),
                      quint64(secret.size()), vaultBytes(salt), quint64(params.t), size_t(params.m) * 1024u,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("argon2id derivation failed");
    return kek;
}

// Absent text and malformed Base64 both give no value, so the caller can treat them alike. The
// abort option matters: by default Qt skips invalid characters and would return altered bytes.
std::optional<QByteArray> vaultBase64(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

int vaultInt(const std::optional<qint64>& value) {
    if (!value)
        throw VaultCryptoException(QStringLiteral("bad_format"));
    return int(*value);
}

// Lowest byte first whatever the machine's own order: 0x80000074 is stored as 74 00 00 80.
void putLe32(uchar* at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uchar(value >> (8 * i));
}

[[noreturn]] void throwVaultFileFailure(const QString& call, const QString& path, int error) {
    throw FileSystemException(call, path, osErrorFromErrno(call, error));
}

// A file descriptor closed when it goes.
struct VaultFd {
    // Stays -1 after a failed open, and the destructor then closes nothing. encryptFile holds both
    // its files this way, so a throw at any step closes them.
    int fd = -1;
    ~VaultFd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The plain text is read, hashed, sealed in place and written in slices
// that stay in the core's own cache, a chunk's record at a time.
constexpr qsizetype kVaultSliceBytes = 128 * 1024;

// Fills `size` bytes; fewer at the end of the file means it changed under us.
void readVaultSlice(int fd, const QString& path, uchar* at, qsizetype size) {
    while (size > 0) {
        // read may return fewer bytes than asked for without being at the end, so the loop goes on
        // from where it stopped; a signal before any byte arrived just repeats the call.
        const ssize_t read = ::read(fd, at, size_t(size));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throwVaultFileFailure(QStringLiteral("read"), path, errno);
        if (read == 0)
            throw FileSystemException(QStringLiteral("read"), path,
                                      OsError{QStringLiteral("the file shrank while it was read"), 0});
        at += read;
        size -= read;
    }
}

void writeVaultBytes(int fd, const QString& path, const uchar* at, qsizetype size) {
    while (size > 0) {
        // A write may take just part of the bytes; the rest follows in the next round, so a record
        // never has a gap.
        const ssize_t written = ::write(fd, at, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throwVaultFileFailure(QStringLiteral("write"), path, errno);
        at += written;
        size -= written;
    }
}

} // namespace

QByteArray SoftwareVaultCryptoService::randomBytes(int count) {
    requireSodium();
    QByteArray out(count, '\0');
    randombytes_buf(out.data(), size_t(count));
    return out;
}

SecretBytes SoftwareVaultCryptoService::generateMasterKey() {
    requireSodium();
    return SecretBytes::random(kVaultKeyBytes);
}

// HKDF-SHA256 cut to a single output block. The first HMAC is keyed with the salt and takes the
// input key as its message, which looks reversed but is the standard's order. The second appends
// the block counter 1 to the label. One block is 32 bytes, exactly a key's length; a longer key
// would need further blocks.
SecretBytes SoftwareVaultCryptoService::deriveKey(const SecretBytes& inputKey, const QByteArray& salt,
                                                  const QByteArray& label) {
    const SecretBytes prk = hmacSha256(SecretBytes::copyOf(salt), inputKey.view());
    return hmacSha256(prk, label + '\x01');
}

SecretBytes SoftwareVaultCryptoService::deriveObjectKey(const SecretBytes& masterKey, const QByteArray& salt) {
    return deriveKey(masterKey, salt, vaultObjectKeyLabel());
}

SecretBytes SoftwareVaultCryptoService::deriveMetadataKey(const SecretBytes& masterKey, const QByteArray& salt) {
    return deriveKey(masterKey, salt, vaultMetadataKeyLabel());
}

QByteArray SoftwareVaultCryptoService::objectIdHash(const QString& objectId) {
    return QByteArray::fromHex(QByteArray::fromStdString(crypto::sha256Hex(objectId.toUtf8().toStdString()))).left(16);
}

// Bytes 0 to 7 hold the chunk index, lowest first, byte 8 the final flag, and the rest stay zero.
// Counting is enough because each file has its own key, so no nonce repeats under it. With the
// flag inside the nonce, a middle chunk cannot be passed off as the last one after a file is cut
// short.
QByteArray SoftwareVaultCryptoService::chunkNonce(quint64 index, bool final) {
    QByteArray nonce(kVaultNonceBytes, '\0');
    for (int i = 0; i < 8; ++i)
        nonce[i] = char(uchar(index >> (8 * i)));
    nonce[8] = final ? '\x01' : '\0';
    return nonce;
}

// The top bit marks the final chunk and the low 31 bits carry the sealed length. A final chunk of
// 100 plain bytes has length 116 with its tag, giving 0x80000074.
quint32 SoftwareVaultCryptoService::frameWord(quint32 length, bool final) {
    return (length & 0x7FFFFFFFu) | (final ? 0x80000000u : 0u);
}

QByteArray SoftwareVaultCryptoService::buildHeader(const QByteArray& salt, const QString& objectId) {
    const QByteArray digest = objectIdHash(objectId);
    // Longer salts pass, but just their first 16 bytes are stored, while deriveObjectKey uses the
    // whole salt. Pass exactly 16, or the key cannot be derived again from the header.
    if (salt.size() < kVaultSaltBytes || digest.size() < 16)
        throw std::invalid_argument("vault header needs a 16-byte salt and digest");
    // Zero-filled first, so bytes 6 and 7 and whatever follows the digest at byte 44 have a fixed
    // value. That matters because the whole header is authenticated with each chunk.
    QByteArray header(kHeaderSize, '\0');
    auto* at = reinterpret_cast<uchar*>(header.data());
    memcpy(at, "SVLT", 4);
    at[4] = 1;
    at[5] = 1;
    putLe32(at + 8, quint32(kChunkSize));
    memcpy(at + 12, salt.constData(), kVaultSaltBytes);
    memcpy(at + 28, digest.constData(), 16);
    return header;
}

// The cost parameters and the salt are stored beside the sealed key, since unwrapping must repeat
// the same derivation. A 32-byte master key seals to 48 bytes, which is 64 Base64 characters.
QByteArray SoftwareVaultCryptoService::wrapMasterKey(const SecretBytes& masterKey, const VaultKdfParams& params,
                                                     const SecretBytes& secret) {
    const QByteArray salt = randomBytes(kVaultSaltBytes);
    const QByteArray nonce = randomBytes(kVaultNonceBytes);
    const SecretBytes kek = deriveKek(secret, salt, params);
    const QByteArray sealed = sealVault(kek, nonce, masterKey.view(), vaultKeyWrapLabel());
    Json wrapped = Json::object();
    wrapped["v"] = 1;
    wrapped["kdf"] = "argon2id";
    wrapped["m"] = params.m;
    wrapped["t"] = params.t;
    wrapped["p"] = params.p;
    wrapped["salt"] = salt.toBase64().toStdString();
    wrapped["nonce"] = nonce.toBase64().toStdString();
    wrapped["wrapped"] = sealed.toBase64().toStdString();
    return QByteArray::fromStdString(wrapped.dump());
}

// Throws "bad_format" when the record cannot be used as written, and "wrong_key" when it is well
// formed but does not open.
SecretBytes SoftwareVaultCryptoService::unwrapMasterKey(const SecretBytes& secret, const QByteArray& wrapped) {
    const QString badFormat = QStringLiteral("bad_format");
    const Json object = parseJsonLenient(wrapped);
    if (!object.is_object())
        throw VaultCryptoException(badFormat);
    const auto version = object.find("v");
    const auto kdf = object.find("kdf");
    if (version == object.end() || !version->is_number_integer() || version->get<int>() != 1 || kdf == object.end() ||
        !kdf->is_string() || kdf->get<std::string>() != "argon2id")
        throw VaultCryptoException(badFormat);
    const VaultKdfParams params{vaultInt(JsonLenient::optionalInteger(object, "m")),
                                vaultInt(JsonLenient::optionalInteger(object, "t")),
                                vaultInt(JsonLenient::optionalInteger(object, "p"))};
    const auto salt = vaultBase64(JsonLenient::optionalText(object, "salt"));
    const auto nonce = vaultBase64(JsonLenient::optionalText(object, "nonce"));
    const auto sealed = vaultBase64(JsonLenient::optionalText(object, "wrapped"));
    // Sizes are checked before any use because libsodium takes the salt and nonce without lengths.
    // The minimum for the sealed part keeps the key size computed below from going negative.
    if (!salt || !nonce || !sealed || salt->size() != kVaultSaltBytes || nonce->size() != kVaultNonceBytes ||
        sealed->size() < kVaultTagBytes)
        throw VaultCryptoException(badFormat);
    const SecretBytes kek = deriveKek(secret, *salt, params);
    SecretBytes key(sealed->size() - kVaultTagBytes);
    unsigned long long length = 0;
    const int opened = crypto_aead_chacha20poly1305_ietf_decrypt(
        key.data(), &length, nullptr, vaultBytes(*sealed), quint64(sealed->size()), vaultBytes(vaultKeyWrapLabel()),
        quint64(vaultKeyWrapLabel().size()), vaultBytes(*nonce), kek.data());
    // The tag fails alike for a wrong secret and for a changed salt, nonce, cost or sealed text,
    // so "wrong_key" does not prove that the secret was mistyped.
    if (opened != 0)
        throw VaultCryptoException(QStringLiteral("wrong_key"));
    if (qsizetype(length) != key.size())
        throw VaultCryptoException(QStringLiteral("bad_format"));
    return key;
}

// Layout: 4 bytes of magic, a version byte, 16 of salt, 12 of nonce, then cipher text and tag.
// That adds 49 bytes to the plain text.
QByteArray SoftwareVaultCryptoService::encryptMetadata(const SecretBytes& masterKey, const QByteArray& plaintext) {
    const QByteArray salt = randomBytes(kVaultSaltBytes);
    const QByteArray nonce = randomBytes(kVaultNonceBytes);
    const SecretBytes key = deriveMetadataKey(masterKey, salt);
    const QByteArray magic = QByteArrayLiteral("SVMD");
    const QByteArray sealed = sealVault(key, nonce, plaintext, magic);
    return magic + '\x01' + salt + nonce + sealed;
}

// Writes the header, then for each chunk a 4-byte frame word, the cipher text and a tag. When it
// throws after creating the destination, the partial file stays there for the caller to remove; a
// retry at the same path fails while it exists.
VaultEncryptResult SoftwareVaultCryptoService::encryptFile(const QString& destination, const SecretBytes& masterKey,
                                                           const QString& objectId, const QString& source) {
    const QByteArray salt = randomBytes(kVaultSaltBytes);
    const QByteArray header = buildHeader(salt, objectId);
    const SecretBytes key = deriveObjectKey(masterKey, salt);

    // The source is opened first, so a missing or unreadable one leaves no destination behind.
    VaultFd in{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        throwVaultFileFailure(QStringLiteral("open"), source, errno);
    struct stat status {};
    if (::fstat(in.fd, &status) != 0)
        throwVaultFileFailure(QStringLiteral("stat"), source, errno);
    // A new private file: an entry already there, or a link in its place, fails the write.
    VaultFd out{::open(QFile::encodeName(destination).constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd < 0)
        throwVaultFileFailure(QStringLiteral("open"), destination, errno);

    // The size read at the start says which chunk is the final one; an
    // empty file is one empty final chunk.
    const qint64 size = qint64(status.st_size);
    // Rounds up: 2 * kChunkSize + 1 bytes make three chunks, the last holding one byte, while
    // exactly 2 * kChunkSize make two, with a full final chunk and no empty one after it.
    const quint64 chunks = size == 0 ? 1 : quint64((size + kChunkSize - 1) / kChunkSize);
    const auto chunkSize = [&](quint64 index) {
        return index + 1 == chunks ? qsizetype(size - qint64(index) * kChunkSize) : qsizetype(kChunkSize);
    };
    // Two chunks of plain text: while one is digested on the digest's own
    // thread, it is sealed and written here and the next is read into the
    // other. Made before the digest, so they outlive its thread.
    const qsizetype largest = chunkSize(0);
    QByteArray plain[2] = {QByteArray(largest, Qt::Uninitialized),
                           QByteArray(chunks > 1 ? largest : 0, Qt::Uninitialized)};
    VaultBackgroundDigest digest;
    VaultSealer sealer(key);
    VaultEncryptResult result;
    writeVaultBytes(out.fd, destination, vaultBytes(header), header.size());
    // A sealed slice, with room before it for a record's frame word and after it for its tag.
    QByteArray buffer(4 + kVaultSliceBytes + kVaultTagBytes, Qt::Uninitialized);
    auto* const slice = reinterpret_cast<uchar*>(buffer.data()) + 4;
    readVaultSlice(in.fd, source, reinterpret_cast<uchar*>(plain[0].data()), chunkSize(0));
    for (quint64 index = 0; index < chunks; ++index) {
        const bool final = index + 1 == chunks;
        const qsizetype plainSize = chunkSize(index);
        const auto* const chunk = reinterpret_cast<const uchar*>(plain[index % 2].constData());
        // The digest reads this chunk on its thread while the loop below seals from it, so the
        // chunk must not be written to until that digest has ended. The sealer's output goes to
        // the slice buffer instead.
        digest.start(chunk, size_t(plainSize));
        // Passing the whole header as associated data ties each chunk to this file's salt, object
        // id and chunk size; altering the header makes the chunks fail to open.
        sealer.begin(chunkNonce(index, final), header);
        putLe32(slice - 4, frameWord(quint32(plainSize + kVaultTagBytes), final));
        qsizetype done = 0;
        // Runs once even for an empty chunk, which still needs its frame word and tag, 20 bytes in
        // one write. A 300 KiB chunk takes three rounds of 128, 128 and 44 KiB: the frame word
        // goes out with the first and the tag with the last.
        do {
            const qsizetype length = std::min(kVaultSliceBytes, plainSize - done);
            sealer.update(chunk + done, length, slice);
            done += length;
            const bool first = done == length;
            const bool last = done == plainSize;
            if (last)
                sealer.finish(slice + length);
            writeVaultBytes(out.fd, destination, first ? slice - 4 : slice,
                            (first ? 4 : 0) + length + (last ? kVaultTagBytes : 0));
        } while (done < plainSize);
        // The other chunk's digest ended before this one's started.
        if (!final)
            readVaultSlice(in.fd, source, reinterpret_cast<uchar*>(plain[(index + 1) % 2].data()),
                           chunkSize(index + 1));
    }
    // A file that grew while it was read would lose its tail.
    uchar extra = 0;
    if (::read(in.fd, &extra, 1) != 0)
        throw FileSystemException(QStringLiteral("read"), source,
                                  OsError{QStringLiteral("the file grew while it was read"), 0});
    // On the disk before the caller gives it its final name.
    if (::fsync(out.fd) != 0)
        throwVaultFileFailure(QStringLiteral("fsync"), destination, errno);
    result.plainSize = size;
    // Matches what the loop wrote: each chunk adds 20 bytes to its plain text, so an empty file
    // comes to kHeaderSize + 20.
    result.cipherSize = kHeaderSize + qint64(chunks) * (4 + kVaultTagBytes) + size;
    // The hash covers the plain text, not the encrypted file, and is taken after the last chunk
    // was handed to the digest.
    result.sha256 = QString::fromStdString(crypto::toHex(digest.finish()));
    return result;
}

// The worker shares ownership of the key, which therefore lives until the encryption ends even if
// the caller lets go of it. A null key is reported through the task, when it is awaited.
QCoro::Task<VaultEncryptResult> encryptFileOnWorker(QString source, QString destination,
                                                    std::shared_ptr<const SecretBytes> masterKey, QString objectId) {
    if (!masterKey)
        throw std::invalid_argument("encrypting needs the vault key");
    // Deep copies of the texts: the worker shares no text buffer with the caller.
    auto encrypt = [source = QString(source.constData(), source.size()),
                    destination = QString(destination.constData(), destination.size()), key = std::move(masterKey),
                    id = QString(objectId.constData(), objectId.size())] {
        // encryptFile takes the destination first and the source last, the reverse of this
        // function's order; both are plain strings, so the compiler would not notice a swap.
        return SoftwareVaultCryptoService::encryptFile(destination, *key, id, source);
    };
    co_return co_await runOnWorker(std::move(encrypt));
}

} // namespace korvel::vault
