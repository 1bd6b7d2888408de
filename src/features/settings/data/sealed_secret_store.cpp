#include "features/settings/data/sealed_secret_store.h"

#include "core/services/secret_storage/secure_credential_store.h"

namespace korvel {

SealedSecretStore::SealedSecretStore(std::shared_ptr<SecureCredentialStore> store)
    : m_store(std::move(store))
{
}

QCoro::Task<std::optional<QString>> SealedSecretStore::read(QString key)
{
    co_return co_await m_store->read(std::move(key));
}

QCoro::Task<> SealedSecretStore::writeVerified(QString key, QString value)
{
    co_await m_store->writeVerified(std::move(key), std::move(value));
}

QCoro::Task<> SealedSecretStore::deleteVerified(QString key)
{
    co_await m_store->removeVerified(std::move(key));
}

} // namespace korvel
