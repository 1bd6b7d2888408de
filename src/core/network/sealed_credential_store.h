/*
 * Declares the adapter that lets code written against CredentialStore keep its values in a
 * SecureCredentialStore.
 */
#pragma once

#include "core/network/credential_store.h"

#include <memory>

namespace korvel {

// Declaring the name is enough here, because the class is used only through a shared_ptr.
class SecureCredentialStore;

// The backend's secrets kept in the sealed credential store.
class SealedCredentialStore final : public CredentialStore {
public:
    explicit SealedCredentialStore(std::shared_ptr<SecureCredentialStore> store);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> writeVerified(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::shared_ptr<SecureCredentialStore> m_store;
};

} // namespace korvel
