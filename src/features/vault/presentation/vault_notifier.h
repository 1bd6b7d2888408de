#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"
#include "features/vault/domain/vault_inbox.h"
#include "features/vault/domain/vault_keys.h"
#include "features/vault/presentation/vault_state.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel::vault {

// The one owner of the vault's lock state: decides at start whether the
// vault needs setting up or unlocking, runs setup and unlock through the key
// service, locks again after 300 s without `touch`, and after each unlock
// moves every completed download still waiting in the inbox into the vault.
class VaultNotifier final : public StateNotifier<VaultState> {
    Q_OBJECT
    Q_PROPERTY(VaultState state READ state NOTIFY stateChanged)

public:
    static constexpr Microseconds kIdleLock = std::chrono::seconds(300);

    struct Deps {
        std::shared_ptr<VaultKeys> keys;
        std::shared_ptr<VaultInbox> inbox;
        std::shared_ptr<TimerSource> timers;
        // The start-up maintenance the state waits for; a failure locks the
        // vault with "service_unavailable".
        std::function<QCoro::Task<>()> maintenance;
    };

    explicit VaultNotifier(Deps deps, QObject* parent = nullptr);
    ~VaultNotifier() override;

    // Errors of the key service's setup reach the caller.
    QCoro::Task<VaultSetupResult> setup(VaultUnlockMode mode, SecretBytes secret);
    // Never throws: the outcome is the new state.
    QCoro::Task<> unlock(SecretBytes secret);
    QCoro::Task<> lock();
    // Restarts the idle timer while unlocked.
    void touch();
    bool isUnlocked() const { return state().kind == VaultState::Kind::unlocked; }
    // Grows by one on every unlock (0 at first).
    int unlockSignal() const { return m_unlockSignal; }
    // Moves the completed inbox downloads into the vault, one after the other.
    QCoro::Task<> drainCompletedInboxDownloads(std::shared_ptr<const SecretBytes> masterKey);

Q_SIGNALS:
    void unlockSignalChanged(int value);

private:
    QCoro::Task<> init();
    void becameUnlocked(std::shared_ptr<const SecretBytes> key);
    void armIdleTimer();

    Deps m_deps;
    std::unique_ptr<TimerSource::Handle> m_idleTimer;
    int m_unlockSignal = 0;
};

} // namespace korvel::vault
