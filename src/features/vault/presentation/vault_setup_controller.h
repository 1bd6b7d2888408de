#pragma once

#include "features/vault/domain/vault_keys.h"
#include "features/vault/presentation/vault_dialog_error.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {
class AppFilePicker;
} // namespace korvel

namespace korvel::vault {

class VaultNotifier;

// The setup dialog's state: the PIN or passphrase step, then the recovery
// step that lets the dialog close only once the recovery file is saved and
// the user says the code is kept.
class VaultSetupController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault dialogs")
    Q_PROPERTY(bool pinMode READ pinMode NOTIFY changed)
    Q_PROPERTY(bool pinAvailable READ pinAvailable NOTIFY changed)
    Q_PROPERTY(bool pinCheckDone READ pinCheckDone NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(korvel::vault::VaultDialogError error READ error NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString recoveryCode READ recoveryCode NOTIFY changed)
    Q_PROPERTY(bool recoveryFileSaved READ recoveryFileSaved NOTIFY changed)
    Q_PROPERTY(bool recoveryConfirmed READ recoveryConfirmed WRITE setRecoveryConfirmed NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)
    Q_PROPERTY(QString recoveryFileName READ recoveryFileName CONSTANT)

public:
    // The recovery file's suggested name.
    QString recoveryFileName() const { return QStringLiteral("korvel-vault-recovery.json"); }

    // `files`: the desktop's save dialog, where the recovery file goes.
    VaultSetupController(std::shared_ptr<VaultNotifier> notifier, std::shared_ptr<VaultKeys> keys,
                         std::shared_ptr<AppFilePicker> files, QObject* parent = nullptr);

    bool pinMode() const { return m_mode == VaultUnlockMode::pin; }
    bool pinAvailable() const { return m_pinAvailable; }
    bool pinCheckDone() const { return m_pinCheckDone; }
    bool busy() const { return m_busy; }
    VaultDialogError error() const { return m_error; }
    bool hasResult() const { return m_result.has_value(); }
    QString recoveryCode() const { return m_result ? m_result->recoveryCode : QString(); }
    bool recoveryFileSaved() const { return m_recoveryFileSaved; }
    bool recoveryConfirmed() const { return m_recoveryConfirmed; }
    bool canCreate() const { return !m_busy && m_pinCheckDone && !m_result; }
    bool canFinish() const { return m_result && m_recoveryFileSaved && m_recoveryConfirmed; }

    Q_INVOKABLE void choosePin(bool pin);
    void setRecoveryConfirmed(bool confirmed);
    // Checks the two entries, then sets the vault up; the outcome shows in the state.
    Q_INVOKABLE void create(const QString& secret, const QString& confirmation);
    // Asks the save dialog where the recovery file goes, then writes it there.
    Q_INVOKABLE void saveRecoveryFile();
    // The dialog has closed, by Cancel or by OK.
    Q_INVOKABLE void dismiss();

    QCoro::Task<> checkPinMode();
    QCoro::Task<> runCreate(SecretBytes secret);
    // Nothing is written when the dialog is cancelled or cannot be shown.
    QCoro::Task<bool> chooseAndSaveRecoveryFile();
    // Writes the recovery file to `path`, replacing a file of that name,
    // readable by the user alone.
    QCoro::Task<bool> runSaveRecoveryFile(QString path);

Q_SIGNALS:
    void changed();
    void dismissed();

private:
    void update(const std::function<void()>& change);

    std::shared_ptr<VaultNotifier> m_notifier;
    std::shared_ptr<VaultKeys> m_keys;
    std::shared_ptr<AppFilePicker> m_files;
    VaultUnlockMode m_mode = VaultUnlockMode::pin;
    bool m_pinAvailable = false;
    bool m_pinCheckDone = false;
    bool m_busy = false;
    VaultDialogError m_error;
    std::optional<VaultSetupResult> m_result;
    bool m_recoveryFileSaved = false;
    bool m_recoveryConfirmed = false;
    bool m_dismissed = false;
};

} // namespace korvel::vault
