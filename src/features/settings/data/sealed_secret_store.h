#pragma once

#include "features/settings/data/secret_store.h"

#include <memory>

namespace korvel {

class SecureCredentialStore;

// The settings' secrets kept in the sealed credential store.
class SealedSecretStore final : public SecretStore {
public:
    explicit SealedSecretStore(std::shared_ptr<SecureCredentialStore> store);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> writeVerified(QString key, QString value) override;
    QCoro::Task<> deleteVerified(QString key) override;

private:
    std::shared_ptr<SecureCredentialStore> m_store;
};

} // namespace korvel
