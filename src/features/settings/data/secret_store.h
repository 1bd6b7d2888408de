#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <qcorotask.h>

namespace korvel {

// What the settings need of the credential store: small secrets by key,
// kept out of the preference store. The names follow the credential store,
// so an adapter over it only forwards.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret, or none when there is none or it cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores the secret; an error reaches the caller.
    virtual QCoro::Task<> writeVerified(QString key, QString value) = 0;
    // Removes the secret; an error reaches the caller.
    virtual QCoro::Task<> deleteVerified(QString key) = 0;
};

// Secrets held for the life of the process only.
class InMemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> writeVerified(QString key, QString value) override;
    QCoro::Task<> deleteVerified(QString key) override;

    // Makes every write and delete fail, as a store that cannot seal would.
    void setFailWrites(bool fail) { m_failWrites = fail; }
    const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
    bool m_failWrites = false;
};

} // namespace korvel
