/*
 * Keeps credentials in a public map that a test can fill or inspect directly, behind the coroutine
 * interface of CredentialStore. The bodies never suspend on anything themselves; `failWrites` is
 * consulted at each write, so a test can flip it midway.
 */
#pragma once

#include "core/services/secret_storage/credential_store.h"

#include <QMap>
#include <stdexcept>

namespace korvel::test {

// Secrets in memory; verified writes can be made to fail.
class MemorySecrets final : public CredentialStore {
public:
    QMap<QString, QString> values;
    bool failWrites = false;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override {
        // A refused plain write completes normally and leaves the old value, whereas writeVerified
        // throws.
        if (!failWrites)
            values.insert(key, value);
        co_return;
    }
    QCoro::Task<> writeVerified(QString key, QString value) override {
        if (failWrites)
            throw std::runtime_error("secret storage unavailable");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        values.remove(key);
        co_return;
    }
};

} // namespace korvel::test
