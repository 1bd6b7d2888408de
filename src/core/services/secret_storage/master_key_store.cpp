/*
 * Supplies the one master key that seals secret files, kept in the desktop keyring or in a private
 * file. `MasterKeySource` resolves it on first use, under its mutex, and caches it; the two stores
 * just load and save bytes, and `resolve` judges their length. A key file wins over the keyring.
 * When neither gives a key, a new one is made, unless the keyring lookup failed and a marker says
 * that the key went there.
 */
#include "core/services/secret_storage/master_key_store.h"

#include "core/services/secret_storage/secret_errors.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libsecret/secret.h>
#include <sodium.h>
#include <stdexcept>

namespace korvel {
namespace {

constexpr int kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

const SecretSchema* keySchema() {
    // libsecret finds an item by schema name and attributes, so `load` and `store` must pass the
    // same ones. The null name ends the attribute list.
    static const SecretSchema schema = {
        "com.korvel.SecretFileKey",
        SECRET_SCHEMA_NONE,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

[[noreturn]] void throwGError(GError* error, const char* what) {
    // Copied first, since `g_error_free` also frees `error->message`.
    const std::string message = std::string(what) + ": " + (error ? error->message : "unknown");
    if (error)
        g_error_free(error);
    throw std::runtime_error(message);
}

// Never over an existing key: a key file, once made, is the key of every sealed file.
void writePrivateFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        writeFileDurably(path, bytes, {0600, false});
    } catch (const FileSystemException& e) {
        throw std::runtime_error(std::string("cannot write the key file: ") + e.what());
    }
}

} // namespace

KeyringMasterKeyStore::KeyringMasterKeyStore(QString applicationId)
    : m_applicationId(std::move(applicationId)) {}

std::optional<QByteArray> KeyringMasterKeyStore::load() {
    GError* error = nullptr;
    const QByteArray application = m_applicationId.toUtf8();
    gchar* text = secret_password_lookup_sync(keySchema(), nullptr, &error, "application",
                                              application.constData(), nullptr);
    // The error is looked at first: a null `text` without an error means that no item exists,
    // which is not a failure.
    if (error)
        throwGError(error, "keyring lookup failed");
    if (!text)
        return std::nullopt;
    // The item holds Base64 because a libsecret password is null-terminated text and raw key bytes
    // may contain a zero. Decoding skips bad characters, so `resolve` checks the length.
    const QByteArray key = QByteArray::fromBase64(QByteArray(text));
    secret_password_free(text);
    return key;
}

void KeyringMasterKeyStore::store(const QByteArray& key) {
    GError* error = nullptr;
    const QByteArray application = m_applicationId.toUtf8();
    const QByteArray text = key.toBase64();
    const QByteArray label = "Key of " + application + " secret files";
    if (!secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                    text.constData(), nullptr, &error, "application", application.constData(),
                                    nullptr)) {
        throwGError(error, "keyring store failed");
    }
}

FileMasterKeyStore::FileMasterKeyStore(QString path)
    : m_path(std::move(path)) {}

std::optional<QByteArray> FileMasterKeyStore::load() {
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the key file: " + file.errorString().toStdString());
    return file.readAll();
}

void FileMasterKeyStore::store(const QByteArray& key) {
    writePrivateFile(m_path, key);
}

MasterKeySource::MasterKeySource(std::unique_ptr<MasterKeyStore> keyring, QString keyFilePath,
                                 QString keyringMarkerPath)
    : m_keyring(std::move(keyring))
    , m_keyFile(keyFilePath)
    , m_keyFilePath(std::move(keyFilePath))
    , m_keyringMarkerPath(std::move(keyringMarkerPath)) {}

QByteArray MasterKeySource::key() {
    // Held through `resolve`, so two threads cannot make two keys. When `resolve` throws, `m_key`
    // stays empty and the next call tries again.
    std::lock_guard lock(m_mutex);
    if (!m_key)
        m_key = resolve();
    return *m_key;
}

bool MasterKeySource::inKeyring() {
    // Must come before the lock, as `key` takes the same non-recursive mutex.
    key();
    std::lock_guard lock(m_mutex);
    return m_inKeyring;
}

QByteArray MasterKeySource::resolve() {
    std::optional<QByteArray> fromFile;
    try {
        fromFile = m_keyFile.load();
    } catch (const std::exception& error) {
        throw SecretKeyUnavailable(QString::fromUtf8(error.what()));
    }
    // A key goes to the file when the keyring does not take it. Looking here first keeps that key
    // in use even if the keyring answers on a later run.
    if (fromFile) {
        // A wrong length stops here instead of leading to a new key, under which the existing
        // sealed files would not open.
        if (fromFile->size() != kKeyBytes)
            throw SecretKeyUnavailable(QStringLiteral("the key file is damaged"));
        return *fromFile;
    }
    const bool keptInKeyring = QFile::exists(m_keyringMarkerPath);
    std::optional<QByteArray> fromKeyring;
    bool keyringAnswers = false;
    if (m_keyring) {
        try {
            fromKeyring = m_keyring->load();
            keyringAnswers = true;
        } catch (const std::exception& error) {
            // Without the marker the error is dropped, and the new key goes to the key file.
            if (keptInKeyring)
                throw SecretKeyUnavailable(QString::fromUtf8(error.what()));
        }
    }
    if (fromKeyring && fromKeyring->size() == kKeyBytes) {
        m_inKeyring = true;
        return *fromKeyring;
    }
    const QByteArray fresh = makeKey();
    if (keyringAnswers) {
        try {
            m_keyring->store(fresh);
            // Written after the key, so a failed store writes no marker. If just the marker fails,
            // the same `fresh` key also goes to the key file, which the next run reads first.
            writePrivateFile(m_keyringMarkerPath, QByteArray("keyring\n"));
            m_inKeyring = true;
            return fresh;
        } catch (const std::exception&) {
            // Falls through to the key file.
        }
    }
    try {
        m_keyFile.store(fresh);
    } catch (const std::exception& error) {
        throw SecretKeyUnavailable(QString::fromUtf8(error.what()));
    }
    return fresh;
}

QByteArray MasterKeySource::makeKey() {
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

} // namespace korvel
