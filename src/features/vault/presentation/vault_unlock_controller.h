#pragma once

#include "features/vault/domain/secret_bytes.h"
#include "features/vault/presentation/vault_dialog_error.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel::vault {

class VaultNotifier;

// The unlock dialog's state, read from the vault state: busy while it
// unlocks, and the line that says why the last try was refused.
class VaultUnlockController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault dialogs")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(korvel::vault::VaultDialogError error READ error NOTIFY changed)

public:
    explicit VaultUnlockController(std::shared_ptr<VaultNotifier> notifier, QObject* parent = nullptr);

    bool busy() const;
    VaultDialogError error() const;

    // An empty secret does nothing; an accepted one closes the dialog.
    Q_INVOKABLE void unlock(const QString& secret);
    Q_INVOKABLE void dismiss();
    QCoro::Task<> runUnlock(SecretBytes secret);

Q_SIGNALS:
    void changed();
    void unlocked();
    void dismissed();

private:
    std::shared_ptr<VaultNotifier> m_notifier;
    bool m_dismissed = false;
};

} // namespace korvel::vault
