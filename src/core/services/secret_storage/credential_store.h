#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Where secrets live (the API key and the device id). Reads give none on any
// failure; writes log their own failures and never throw.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // A write whose failure reaches the caller: throws when the value was
    // not stored. By default the value is read back and compared.
    virtual QCoro::Task<> writeVerified(QString key, QString value);
    virtual QCoro::Task<> remove(QString key) = 0;
    // A verified write that is also refused unless the value is sealed under
    // a key the desktop keyring keeps. None here: a store without a keyring
    // refuses.
    virtual QCoro::Task<> writeKeyringSealed(QString key, QString value);
};

} // namespace korvel
