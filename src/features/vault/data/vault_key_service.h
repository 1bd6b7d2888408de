#pragma once

#include "features/vault/data/vault_crypto_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/domain/vault_keys.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {
class Clock;
class CredentialStore;
} // namespace korvel

namespace korvel::vault {

// Where a PIN-mode vault keeps its device secret: sealed for the current user.
class VaultDeviceSecretStore {
public:
    virtual ~VaultDeviceSecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Throws when the value was not stored sealed.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The device secret in the application's credential store, sealed under a key
// that the desktop keyring keeps; without such a keyring PIN mode is unavailable.
class CredentialVaultDeviceSecretStore final : public VaultDeviceSecretStore {
public:
    explicit CredentialVaultDeviceSecretStore(std::shared_ptr<CredentialStore> store);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::shared_ptr<CredentialStore> m_store;
};

// Owns the master key: sets the vault up once (the key wrapped under a PIN
// joined with a sealed device secret, or under a passphrase, plus a recovery
// code), unlocks it with a growing wait after repeated wrong secrets, and
// wipes the key on lock. The key store "keystore.json" holds the wrapped key
// and the failure counters; its existence means "configured".
class VaultKeyService final : public VaultKeys, public std::enable_shared_from_this<VaultKeyService> {
public:
    static inline const QString kDeviceSecretKey = QStringLiteral("vault_device_secret_v1");

    VaultKeyService(std::shared_ptr<const VaultPathResolver> paths, std::shared_ptr<VaultDeviceSecretStore> secrets,
                    std::shared_ptr<const Clock> clock, VaultKdfParams params = {});

    bool isConfigured() const override;
    QCoro::Task<bool> isPinModeAvailable() override;
    QCoro::Task<VaultSetupResult> setup(VaultUnlockMode mode, SecretBytes secret) override;
    QCoro::Task<std::shared_ptr<const SecretBytes>> unlock(SecretBytes secret) override;
    void lock() override;
    // Locks, then deletes the key store (its error propagates) and the device
    // secret (whose error is ignored): the vault needs setup again.
    QCoro::Task<> reset();
    std::shared_ptr<const SecretBytes> masterKey() const override { return m_masterKey; }

    static QString normalizeRecoveryCode(const QString& code);
    static QString generateRecoveryCode();
    // Seconds to wait before the next try after `failures` wrong secrets; 0 for none.
    static int throttleSeconds(int failures);

private:
    QCoro::Task<SecretBytes> secretBytes(VaultUnlockMode mode, SecretBytes secret, bool forSetup);
    void keep(SecretBytes key);

    std::shared_ptr<const VaultPathResolver> m_paths;
    std::shared_ptr<VaultDeviceSecretStore> m_secrets;
    std::shared_ptr<const Clock> m_clock;
    VaultKdfParams m_params;
    std::shared_ptr<SecretBytes> m_masterKey;
    std::optional<bool> m_pinModeAvailable;
};

} // namespace korvel::vault
