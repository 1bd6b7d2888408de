#pragma once

#include <QByteArray>
#include <QString>

namespace korvel::vault {

enum class VaultUnlockMode { pin, passphrase };
QString toString(VaultUnlockMode mode);

struct VaultSetupResult {
    // The recovery file to save; the vault never writes it itself.
    QByteArray recoveryFile;
    // "XXXXX-XXXXX-XXXXX-XXXXX" in Crockford Base32.
    QString recoveryCode;
};

} // namespace korvel::vault
