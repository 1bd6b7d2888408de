#include "features/settings/data/secret_store.h"

#include "core/errors/app_exception.h"

namespace korvel {

QCoro::Task<std::optional<QString>> InMemorySecretStore::read(QString key) {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    const QString value = *it;
    co_return value;
}

QCoro::Task<> InMemorySecretStore::writeVerified(QString key, QString value) {
    if (m_failWrites)
        throw AppException::storage(QStringLiteral("this machine cannot seal secrets now"));
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> InMemorySecretStore::deleteVerified(QString key) {
    if (m_failWrites)
        throw AppException::storage(QStringLiteral("Failed to persist credential deletion"));
    m_values.remove(key);
    co_return;
}

} // namespace korvel
