#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace korvel {

// Where the per-user master key rests. `load` gives none when no key is kept
// there; both throw when the store does not answer (a locked or absent keyring).
class MasterKeyStore {
public:
    virtual ~MasterKeyStore() = default;
    virtual std::optional<QByteArray> load() = 0;
    virtual void store(const QByteArray& key) = 0;
};

// The desktop keyring through the Secret Service, one item per application.
class KeyringMasterKeyStore final : public MasterKeyStore {
public:
    explicit KeyringMasterKeyStore(QString applicationId);
    std::optional<QByteArray> load() override;
    void store(const QByteArray& key) override;

private:
    QString m_applicationId;
};

// A file readable by its owner only.
class FileMasterKeyStore final : public MasterKeyStore {
public:
    explicit FileMasterKeyStore(QString path);
    std::optional<QByteArray> load() override;
    void store(const QByteArray& key) override;

private:
    QString m_path;
};

// Finds or makes the master key: the keyring when it answers, else the key
// file. A marker remembers that the key went to the keyring, so a keyring that
// stops answering makes the key unavailable for now instead of replacing it
// (which would leave every sealed file undecryptable). Thread-safe.
class MasterKeySource final {
public:
    MasterKeySource(std::unique_ptr<MasterKeyStore> keyring, QString keyFilePath, QString keyringMarkerPath);
    // Throws SecretKeyUnavailable when the key cannot be had now.
    QByteArray key();
    // Whether the key rests in the keyring rather than in the key file;
    // resolves the key first, so it throws as `key` does.
    bool inKeyring();

private:
    QByteArray resolve();
    QByteArray makeKey();

    std::mutex m_mutex;
    std::unique_ptr<MasterKeyStore> m_keyring;
    FileMasterKeyStore m_keyFile;
    QString m_keyFilePath;
    QString m_keyringMarkerPath;
    std::optional<QByteArray> m_key;
    bool m_inKeyring = false;
};

} // namespace korvel
