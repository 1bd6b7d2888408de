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
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace korvel
