#pragma once

#include "features/vault/presentation/vault_state.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

class QObject;

namespace korvel {
class AppFilePicker;
} // namespace korvel

namespace korvel::vault {

class VaultKeys;
class VaultNotifier;

// Where the vault's setup and unlock dialogs show, over the screen that asked.
class VaultDialogs {
public:
    virtual ~VaultDialogs() = default;
    // The calling screen is still shown.
    virtual bool isShown() const = 0;
    // Each completes when its dialog has closed.
    virtual QCoro::Task<> showSetup() = 0;
    virtual QCoro::Task<> showUnlock() = 0;
};

// The dialogs of this module over the window of `context` (an item or a
// window made by the QML engine).
class QmlVaultDialogs final : public VaultDialogs {
public:
    QmlVaultDialogs(QObject* context, std::shared_ptr<VaultNotifier> notifier,
                    std::shared_ptr<VaultKeys> keys, std::shared_ptr<AppFilePicker> files);
    bool isShown() const override;
    QCoro::Task<> showSetup() override;
    QCoro::Task<> showUnlock() override;

private:
    QPointer<QObject> m_context;
    std::shared_ptr<VaultNotifier> m_notifier;
    std::shared_ptr<VaultKeys> m_keys;
    std::shared_ptr<AppFilePicker> m_files;
};

// Before downloads go into the vault: shows the dialog the vault state needs
// (setup, or unlock), then answers the unlocked state, or none when the vault
// is not unlocked at the end (still checking, or a dialog was cancelled).
QCoro::Task<std::optional<VaultState>> ensureVaultUnlocked(std::shared_ptr<VaultNotifier> notifier,
                                                           std::shared_ptr<VaultDialogs> dialogs);

} // namespace korvel::vault
