/*
 * Gives credential stores two default writes: one that reads the value back and compares, and one
 * that refuses for want of a keyring.
 */
#include "core/services/secret_storage/credential_store.h"

#include <stdexcept>

namespace korvel {

QCoro::Task<> CredentialStore::writeVerified(QString key, QString value)
{
    co_await write(key, value);
    const std::optional<QString> stored = co_await read(key);
    // An empty `stored` equals no value, so a failed read counts as not stored.
    if (stored != value)
        throw std::runtime_error("The credential was not stored: " + key.toStdString());
}

QCoro::Task<> CredentialStore::writeKeyringSealed(QString key, QString value)
{
    Q_UNUSED(key);
    Q_UNUSED(value);
    throw std::runtime_error("This credential store has no keyring");
    // Not reached, but it makes this a coroutine, so the exception arrives at the `co_await`.
    co_return;
}

} // namespace korvel
