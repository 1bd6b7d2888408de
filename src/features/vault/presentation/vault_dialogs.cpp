/*
 * Shows the vault's setup and unlock dialogs over the calling screen and turns their outcome into
 * an unlocked state or none. Each dialog gets a new controller that works on the shared notifier,
 * and the show task hands back no result. ensureVaultUnlocked therefore reads the notifier's state
 * again once a dialog has closed.
 */
#include "features/vault/presentation/vault_dialogs.h"

#include "core/ui/quick/controller_dialog.h"
#include "core/ui/quick/overlay_parent.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/presentation/vault_setup_controller.h"
#include "features/vault/presentation/vault_unlock_controller.h"

namespace korvel::vault {

using namespace Qt::Literals::StringLiterals;

namespace {

QUrl vaultDialog(const QString& file) { return QUrl(u"qrc:/qt/qml/Korvel/Vault/"_s + file); }

} // namespace

QmlVaultDialogs::QmlVaultDialogs(QObject* context, std::shared_ptr<VaultNotifier> notifier,
                                 std::shared_ptr<VaultKeys> keys, std::shared_ptr<AppFilePicker> files)
    : m_context(context)
    , m_notifier(std::move(notifier))
    , m_keys(std::move(keys))
    , m_files(std::move(files)) {}

// The QPointer turns null when the context object is destroyed, and the first test then keeps
// overlayParent from being called with null.
bool QmlVaultDialogs::isShown() const {
    return m_context && overlayParent(m_context);
}

QCoro::Task<> QmlVaultDialogs::showSetup() {
    if (!isShown())
        co_return;
    // Made only after the isShown test, so a screen that is gone gets no controller.
    auto* controller = new VaultSetupController(m_notifier, m_keys, m_files);
    auto running = runControllerDialog(m_context.data(), vaultDialog(u"VaultSetupDialog.qml"_s), controller,
                                       &VaultSetupController::dismiss, &VaultSetupController::dismissed);
    co_await std::move(running);
}

QCoro::Task<> QmlVaultDialogs::showUnlock() {
    if (!isShown())
        co_return;
    auto* controller = new VaultUnlockController(m_notifier);
    auto running = runControllerDialog(m_context.data(), vaultDialog(u"VaultUnlockDialog.qml"_s), controller,
                                       &VaultUnlockController::dismiss, &VaultUnlockController::dismissed);
    co_await std::move(running);
}

QCoro::Task<std::optional<VaultState>> ensureVaultUnlocked(std::shared_ptr<VaultNotifier> notifier,
                                                           std::shared_ptr<VaultDialogs> dialogs) {
    using Kind = VaultState::Kind;
    Kind kind = notifier->state().kind;
    if (kind == Kind::setupRequired) {
        auto showing = dialogs->showSetup();
        co_await std::move(showing);
        // A cancelled dialog also ends up here, so only the state tells whether setup went
        // through.
        kind = notifier->state().kind;
    } else if (kind == Kind::locked || kind == Kind::unlocking) {
        // An unlock already under way is treated like a locked vault: the dialog is shown for it
        // too.
        if (!dialogs->isShown())
            co_return std::nullopt;
        auto showing = dialogs->showUnlock();
        co_await std::move(showing);
        kind = notifier->state().kind;
    }
    // A vault still in `checking` matched neither branch above and leaves here without a dialog.
    if (kind != Kind::unlocked)
        co_return std::nullopt;
    // Restarts the idle countdown, so the caller starts with the full 300 s even if the vault was
    // unlocked long ago.
    notifier->touch();
    co_return notifier->state();
}

} // namespace korvel::vault
