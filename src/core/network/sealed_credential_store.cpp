/*
 * Implements the credential interface by handing each call to the shared SecureCredentialStore and
 * awaiting it, so an exception from the store reaches whoever awaits the returned task.
 */
#include "core/network/sealed_credential_store.h"

#include "core/services/secret_storage/secure_credential_store.h"

namespace korvel {

SealedCredentialStore::SealedCredentialStore(std::shared_ptr<SecureCredentialStore> store)
    : m_store(std::move(store))
{
}

QCoro::Task<std::optional<QString>> SealedCredentialStore::read(QString key)
{
    // The key is a by-value parameter held in the coroutine frame, so it can be moved on.
    co_return co_await m_store->read(std::move(key));
}

QCoro::Task<> SealedCredentialStore::write(QString key, QString value)
{
    co_await m_store->write(std::move(key), std::move(value));
}

QCoro::Task<> SealedCredentialStore::writeVerified(QString key, QString value)
{
    co_await m_store->writeVerified(std::move(key), std::move(value));
}

QCoro::Task<> SealedCredentialStore::remove(QString key)
{
    co_await m_store->remove(std::move(key));
}

} // namespace korvel
