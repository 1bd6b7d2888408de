/*
 * Backs the unlock dialog without keeping a copy of the vault state: busy() and error() are worked
 * out from the notifier's state at each read, and its stateChanged is passed on as changed so that
 * bindings read them again. unlock() starts runUnlock() detached, which emits unlocked once the
 * notifier reports the vault open.
 */
#include "features/vault/presentation/vault_unlock_controller.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/vault/presentation/vault_notifier.h"

namespace korvel::vault {

VaultUnlockController::VaultUnlockController(std::shared_ptr<VaultNotifier> notifier, QObject* parent)
    : QObject(parent)
    , m_notifier(std::move(notifier)) {
    connect(m_notifier.get(), &VaultNotifier::stateChanged, this, &VaultUnlockController::changed);
}

bool VaultUnlockController::busy() const {
    return m_notifier->state().kind == VaultState::Kind::unlocking;
}

VaultDialogError VaultUnlockController::error() const {
    const VaultState& state = m_notifier->state();
    if (state.kind != VaultState::Kind::locked)
        return {};
    // The wait is tested before the code, so a state with both shows the wait: waitSeconds 30
    // gives vault.throttled with seconds = 30.
    if (state.waitSeconds)
        return VaultDialogError::text(QStringLiteral("vault.throttled"),
                                      {{QStringLiteral("seconds"), *state.waitSeconds}});
    if (state.errorCode == QLatin1String("wrong_secret"))
        return VaultDialogError::text(QStringLiteral("vault.wrongSecret"));
    if (state.errorCode)
        return VaultDialogError::code(*state.errorCode);
    return {};
}

void VaultUnlockController::unlock(const QString& secret) {
    if (secret.isEmpty() || busy())
        return;
    // The typed text leaves Qt's strings here and travels only in locked memory.
    QString typed = secret;
    detach(runUnlock(SecretBytes::fromText(typed)), this);
}

QCoro::Task<> VaultUnlockController::runUnlock(SecretBytes secret) {
    // The dialog may be gone when the await returns, so life is tested before the signal, and the
    // notifier is a local copy rather than the member.
    const Lifetime life(this);
    const auto notifier = m_notifier;
    auto unlocking = notifier->unlock(std::move(secret));
    co_await std::move(unlocking);
    if (life && notifier->isUnlocked())
        Q_EMIT unlocked();
}

void VaultUnlockController::dismiss() {
    if (m_dismissed)
        return;
    m_dismissed = true;
    Q_EMIT dismissed();
}

} // namespace korvel::vault
