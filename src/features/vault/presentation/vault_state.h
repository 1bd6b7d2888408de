#pragma once

#include "features/vault/domain/secret_bytes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace korvel::vault {

// The vault's lock state. While unlocked it carries the master key buffer,
// which the key service shares: locking wipes it here too.
class VaultState {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString errorCode READ errorCodeText)
    Q_PROPERTY(int waitSeconds READ waitSecondsValue)

public:
    enum class Kind { checking, setupRequired, locked, unlocking, unlocked };
    Q_ENUM(Kind)

    Kind kind = Kind::checking;
    // A locked vault after a refused unlock: the refusal's code, or the wait.
    std::optional<QString> errorCode;
    std::optional<int> waitSeconds;
    std::shared_ptr<const SecretBytes> masterKey;

    static VaultState locked(std::optional<QString> code = {}, std::optional<int> wait = {});
    static VaultState unlocked(std::shared_ptr<const SecretBytes> key);
    static VaultState of(Kind kind);

    QString errorCodeText() const { return errorCode.value_or(QString()); }
    int waitSecondsValue() const { return waitSeconds.value_or(0); }
    bool operator==(const VaultState&) const = default;
};

} // namespace korvel::vault
