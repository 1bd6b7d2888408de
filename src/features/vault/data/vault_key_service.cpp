/*
 * Creates, opens and wipes the vault's master key, which reaches the disk only in wrapped form
 * inside a small JSON key store. Setup and unlock both turn the user's secret into wrapping input
 * through secretBytes, run the costly derivation on a worker thread and end in keep, which holds
 * the plain key in memory until lock. The key store also carries the failure counters, so the wait
 * after wrong secrets survives a restart. Setup writes that file late, because its mere existence
 * marks the vault as configured.
 */
#include "features/vault/data/vault_key_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/platform/clock.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/utils/async/copied.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/json.h"
#include "features/vault/domain/vault_errors.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <sodium.h>

namespace korvel::vault {

namespace {

// 32 symbols, without I, L, O and U. The count must match the bound that generateRecoveryCode
// passes to the random generator.
const char kVaultCrockfordAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// A key store holds a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxKeyStoreBytes = 64 * 1024;

Json readVaultKeyStore(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("open"), path,
                                  OsError{file.errorString(), file.exists() ? 0 : kErrorFileNotFound});
    // One byte more than the limit is requested, so a file of 65537 bytes or more shows itself
    // without being read whole.
    const QByteArray bytes = file.read(kMaxKeyStoreBytes + 1);
    if (bytes.size() > kMaxKeyStoreBytes)
        throw VaultFormatError(QStringLiteral("invalid_vault_key_store"));
    // Valid JSON of another shape, such as an array, is refused as well, since the callers look
    // fields up by name.
    const Json store = parseJsonLenient(bytes);
    if (!store.is_object())
        throw VaultFormatError(QStringLiteral("invalid_vault_key_store"));
    return store;
}

// The whole document is replaced on each write, so callers change the object they have read and
// pass it back with its other fields intact.
void writeVaultKeyStore(const QString& path, const Json& store) {
    writeFileDurably(path, QByteArray::fromStdString(store.dump()), DurableWriteOptions{0600});
}

QByteArray vaultBase64Decoded(const Json& value) {
    if (!value.is_string())
        throw VaultCryptoException(QStringLiteral("bad_format"));
    // Decoding is strict: a stray character makes it fail, where the default mode would skip it
    // and return altered bytes.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw VaultCryptoException(QStringLiteral("bad_format"));
    return *decoded;
}

// Argon2id takes tens of milliseconds and 19 MiB: never on the UI thread.
// The buffers are read in place from the awaiting frame, so no copy of a
// secret is left for the pool to drop.
QCoro::Task<QByteArray> wrapMasterKeyOnWorker(const SecretBytes& masterKey, VaultKdfParams params,
                                              const SecretBytes& secret) {
    auto wrap = [&masterKey, params, &secret] { return SoftwareVaultCryptoService::wrapMasterKey(masterKey, params, secret); };
    co_return co_await runOnWorker(std::move(wrap));
}

QCoro::Task<SecretBytes> unwrapMasterKeyOnWorker(const SecretBytes& secret, const QByteArray& wrapped) {
    // A pool result must be copyable: the key crosses back behind a pointer.
    auto unwrap = [&secret, &wrapped] {
        return std::make_shared<SecretBytes>(SoftwareVaultCryptoService::unwrapMasterKey(secret, wrapped));
    };
    const std::shared_ptr<SecretBytes> key = co_await runOnWorker(std::move(unwrap));
    // The pointer is local to this coroutine, so the key can be moved out of it instead of leaving
    // a second copy behind.
    co_return std::move(*key);
}

} // namespace

CredentialVaultDeviceSecretStore::CredentialVaultDeviceSecretStore(std::shared_ptr<CredentialStore> store)
    : m_store(std::move(store)) {}

QCoro::Task<std::optional<QString>> CredentialVaultDeviceSecretStore::read(QString key) {
    const auto store = m_store;
    co_return co_await store->read(key);
}

QCoro::Task<> CredentialVaultDeviceSecretStore::write(QString key, QString value) {
    const auto store = m_store;
    co_await store->writeKeyringSealed(key, value);
}

QCoro::Task<> CredentialVaultDeviceSecretStore::remove(QString key) {
    const auto store = m_store;
    co_await store->remove(key);
}

VaultKeyService::VaultKeyService(std::shared_ptr<const VaultPathResolver> paths,
                                 std::shared_ptr<VaultDeviceSecretStore> secrets, std::shared_ptr<const Clock> clock,
                                 VaultKdfParams params)
    : m_paths(std::move(paths))
    , m_secrets(std::move(secrets))
    , m_clock(std::move(clock))
    , m_params(params) {}

bool VaultKeyService::isConfigured() const {
    return QFileInfo::exists(m_paths->keyStoreFile());
}

QCoro::Task<bool> VaultKeyService::isPinModeAvailable() {
    // The first answer, yes or no, is kept for the life of this service, so the store is probed
    // once and not on each question.
    if (m_pinModeAvailable)
        co_return copied(*m_pinModeAvailable);
    // Holds the service alive while the coroutine is suspended. It requires that a shared_ptr
    // already owns the service; otherwise shared_from_this throws.
    const auto self = shared_from_this();
    const QString probeKey = QStringLiteral("_kvl_vault_probe");
    bool available = false;
    // Only a full round trip counts: write, read and remove must all succeed and the value must
    // come back unchanged. An exception in one of them means unavailable and does not reach the
    // caller.
    try {
        co_await m_secrets->write(probeKey, QStringLiteral("ok"));
        const std::optional<QString> read = co_await m_secrets->read(probeKey);
        co_await m_secrets->remove(probeKey);
        available = read == QStringLiteral("ok");
    } catch (...) {
        available = false;
    }
    m_pinModeAvailable = available;
    co_return available;
}

// A PIN is joined with the device secret that the keyring keeps; a
// passphrase stands alone.
QCoro::Task<SecretBytes> VaultKeyService::secretBytes(VaultUnlockMode mode, SecretBytes secret, bool forSetup) {
    const auto self = shared_from_this();
    if (mode == VaultUnlockMode::passphrase)
        co_return std::move(secret);
    if (forSetup) {
        auto awaiting = isPinModeAvailable();
        if (!co_await std::move(awaiting))
            throw VaultSetupException(QStringLiteral("secure_storage_unavailable"));
        const SecretBytes device = SecretBytes::random(32);
        const QString text = QString::fromLatin1(device.view().toByteArray().toBase64());
        co_await m_secrets->write(kDeviceSecretKey, text);
        const std::optional<QString> readBack = co_await m_secrets->read(kDeviceSecretKey);
        // The stored text is read back before anything is wrapped with it. If the store had lost
        // or changed it, the PIN alone could never open the vault again.
        if (readBack != text)
            throw VaultSetupException(QStringLiteral("secure_storage_unavailable"));
        co_return SecretBytes::joined(secret, device.view());
    }
    std::optional<QString> stored;
    try {
        stored = co_await m_secrets->read(kDeviceSecretKey);
    } catch (...) {
        // A store that fails to read is treated like one that holds nothing, so both end in
        // "device_secret_missing". That error leaves unlock before the key is tried and does not
        // count as a wrong secret.
        stored.reset();
    }
    if (!stored)
        throw VaultAuthException(QStringLiteral("device_secret_missing"));
    // Setup joined the raw 32 bytes and stored their Base64 text, so the text is decoded here to
    // give the same joined secret.
    QByteArray device = QByteArray::fromBase64(stored->toLatin1());
    SecretBytes joined = SecretBytes::joined(secret, device);
    // The decoded buffer is an ordinary QByteArray, which does not clear its memory when freed.
    sodium_memzero(device.data(), size_t(device.size()));
    co_return joined;
}

QCoro::Task<VaultSetupResult> VaultKeyService::setup(VaultUnlockMode mode, SecretBytes secret) {
    const auto self = shared_from_this();
    if (isConfigured())
        throw VaultSetupException(QStringLiteral("already_configured"));
    if (secret.utf8Length() < (mode == VaultUnlockMode::pin ? 4 : 8))
        throw VaultSetupException(QStringLiteral("secret_too_short"));
    SecretBytes masterKey = SoftwareVaultCryptoService::generateMasterKey();
    auto joining = secretBytes(mode, std::move(secret), true);
    const SecretBytes secretData = co_await std::move(joining);
    const QByteArray wrapped = co_await wrapMasterKeyOnWorker(masterKey, m_params, secretData);
    VaultSetupResult result;
    result.recoveryCode = generateRecoveryCode();
    // The key is wrapped under the normalized code, so a code typed in lower case or without
    // dashes yields the same secret once it is normalized.
    QString recoveryText = normalizeRecoveryCode(result.recoveryCode);
    const SecretBytes recoverySecret = SecretBytes::fromText(recoveryText);
    const QByteArray recoveryWrapped = co_await wrapMasterKeyOnWorker(masterKey, m_params, recoverySecret);
    Json recovery = Json::object();
    recovery["type"] = "korvel.vault.recovery";
    recovery["v"] = 1;
    recovery["wrapped"] = recoveryWrapped.toBase64().toStdString();
    // The recovery code and its file leave only through the result; the key store written below
    // holds neither.
    result.recoveryFile = QByteArray::fromStdString(recovery.dump());

    co_await m_paths->ensureLayout();
    Json store = Json::object();
    store["v"] = 1;
    store["mode"] = toString(mode).toStdString();
    store["wrapped"] = wrapped.toBase64().toStdString();
    store["failedAttempts"] = 0;
    store["lastFailedAtMs"] = nullptr;
    // Everything that can fail earlier, from the device secret to both wraps, is done by now, so a
    // failed setup leaves no key store and can be tried again.
    writeVaultKeyStore(m_paths->keyStoreFile(), store);
    keep(std::move(masterKey));
    co_return result;
}

QCoro::Task<std::shared_ptr<const SecretBytes>> VaultKeyService::unlock(SecretBytes secret) {
    const auto self = shared_from_this();
    const QString path = m_paths->keyStoreFile();
    Json store = readVaultKeyStore(path);
    const Json failures = store.value("failedAttempts", Json());
    const int failed = failures.is_number_integer() ? failures.get<int>() : 0;
    const Json last = store.value("lastFailedAtMs", Json());
    const qint64 nowMs = toMillisecondsSinceEpoch(m_clock->now());
    // The wait is checked before any derivation, so a try that comes too early costs no Argon2id
    // run and leaves the counters as they are.
    const int wait = throttleSeconds(failed);
    if (wait > 0 && last.is_number()) {
        const qint64 until = last.get<qint64>() + qint64(wait) * 1000;
        // The remaining time is cut to whole seconds and one is added, so the reported wait is
        // never 0. After 4 failures the wait is 4 s; 1.5 s later 2500 ms remain, which gives 2 + 1
        // = 3.
        if (nowMs < until)
            throw VaultThrottledException(int((until - nowMs) / 1000) + 1);
    }
    const Json modeValue = store.value("mode", Json());
    const std::string modeName = modeValue.is_string() ? modeValue.get<std::string>() : std::string();
    if (modeName != "pin" && modeName != "passphrase")
        throw VaultStateError(QStringLiteral("unknown_vault_unlock_mode"));
    const VaultUnlockMode mode = modeName == "pin" ? VaultUnlockMode::pin : VaultUnlockMode::passphrase;
    auto joining = secretBytes(mode, std::move(secret), false);
    const SecretBytes secretData = co_await std::move(joining);
    // Both buffers are named locals because the unwrap task refers to them in place; they must
    // live until it has finished.
    const QByteArray wrappedKey = vaultBase64Decoded(store.value("wrapped", Json()));
    auto unwrapping = unwrapMasterKeyOnWorker(secretData, wrappedKey);
    Caught<SecretBytes> unwrapped = co_await caught(std::move(unwrapping));
    const std::optional<VaultCryptoException> refused = errorAs<VaultCryptoException>(unwrapped.exceptionOrNull());
    // Only "wrong_key" counts as a failed try. Other errors, such as "bad_format", leave through
    // dataOrThrow below with the counters unchanged.
    if (refused && refused->code() == QStringLiteral("wrong_key")) {
        store["failedAttempts"] = failed + 1;
        // The time of the verdict, not of the try: the key's derivation takes
        // a while, longer on a busy machine, and the wait runs from the answer.
        store["lastFailedAtMs"] = toMillisecondsSinceEpoch(m_clock->now());
        writeVaultKeyStore(path, store);
        throw VaultAuthException(QStringLiteral("wrong_secret"));
    }
    SecretBytes key = std::move(unwrapped).dataOrThrow();
    store["failedAttempts"] = 0;
    store["lastFailedAtMs"] = nullptr;
    // Written before the key is kept: if the write throws, unlock fails and the new key is not
    // held.
    writeVaultKeyStore(path, store);
    keep(std::move(key));
    // A copy: returning the member itself would move it out of the service.
    const std::shared_ptr<const SecretBytes> unlocked = m_masterKey;
    co_return unlocked;
}

// Locking first wipes the bytes of a key held from an earlier unlock before the new one takes its
// place.
void VaultKeyService::keep(SecretBytes key) {
    lock();
    m_masterKey = std::make_shared<SecretBytes>(std::move(key));
}

void VaultKeyService::lock() {
    // The pointer is shared with callers of unlock and masterKey, so dropping it alone could leave
    // the bytes in memory. The wipe acts on the shared object, and those callers see it too.
    if (m_masterKey)
        m_masterKey->wipe();
    m_masterKey.reset();
}

QCoro::Task<> VaultKeyService::reset() {
    const auto self = shared_from_this();
    lock();
    const QString path = m_paths->keyStoreFile();
    QFile store(path);
    // The key store goes first: if it cannot be removed, the device secret is still there and the
    // vault can still be unlocked. A missing file is no error.
    if (store.exists() && !store.remove())
        throw FileSystemException(QStringLiteral("remove"), path, OsError{store.errorString(), 0});
    try {
        co_await m_secrets->remove(kDeviceSecretKey);
    } catch (...) {
        // A device secret that cannot be removed opens nothing without the key store.
    }
}

int VaultKeyService::throttleSeconds(int failures) {
    if (failures < 3)
        return 0;
    // The wait doubles from the third failure on: 3 gives 2 s, 4 gives 4, 5 gives 8 and 6 gives
    // 16. From 7 on it stays at 30, and returning here also keeps the shift small for large
    // counts.
    if (failures - 2 >= 5)
        return 30;
    return std::min(1 << (failures - 2), 30);
}

// Drops dashes and spaces and raises the case, so "7k2m9-xq4tb" becomes "7K2M9XQ4TB". Setup wraps
// under this form, so a change here would stop existing codes from matching.
QString VaultKeyService::normalizeRecoveryCode(const QString& code) {
    QString normalized = code;
    normalized.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    return normalized.toUpper();
}

QString VaultKeyService::generateRecoveryCode() {
    QString code;
    for (int i = 0; i < 20; ++i) {
        // Dashes fall before symbols 5, 10 and 15, giving four groups of five and 23 characters in
        // all.
        if (i > 0 && i % 5 == 0)
            code += QLatin1Char('-');
        // randombytes_uniform picks each of the 32 symbols with equal chance, so a symbol adds 5
        // bits and the code 100.
        code += QLatin1Char(kVaultCrockfordAlphabet[randombytes_uniform(32)]);
    }
    return code;
}

} // namespace korvel::vault
