/*
 * Holds the vault's lock state and moves it from checking to setupRequired or locked, and from
 * there to unlocked and back. Setup and unlock both end in becameUnlocked, which publishes the
 * key, starts the idle timer and begins the inbox drain. The coroutines keep the services they
 * await in locals and test a Lifetime after waiting, because the notifier may be destroyed
 * meanwhile.
 */
#include "features/vault/presentation/vault_notifier.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/vault/domain/vault_errors.h"

#include <QPointer>
#include <QTimer>

namespace korvel::vault {

VaultState VaultState::locked(std::optional<QString> code, std::optional<int> wait) {
    VaultState state;
    state.kind = Kind::locked;
    state.errorCode = std::move(code);
    state.waitSeconds = wait;
    return state;
}

VaultState VaultState::unlocked(std::shared_ptr<const SecretBytes> key) {
    VaultState state;
    state.kind = Kind::unlocked;
    state.masterKey = std::move(key);
    return state;
}

VaultState VaultState::of(Kind kind) {
    VaultState state;
    state.kind = kind;
    return state;
}

VaultNotifier::VaultNotifier(Deps deps, QObject* parent)
    : StateNotifier(VaultState::of(VaultState::Kind::checking), parent)
    , m_deps(std::move(deps)) {
    // The zero timer runs init from the event loop, after the constructor has returned; with
    // `this` as its context it does not fire once the notifier is gone.
    QTimer::singleShot(0, this, [this] { detach(init(), this); });
}

VaultNotifier::~VaultNotifier() {
    m_idleTimer.reset();
}

QCoro::Task<> VaultNotifier::init() {
    const Lifetime life(this);
    const auto keys = m_deps.keys;
    // A copy in the coroutine's frame keeps the callable alive while its task runs, even if m_deps
    // is destroyed.
    const auto maintenance = m_deps.maintenance;
    bool failed = false;
    try {
        if (maintenance)
            co_await maintenance();
    } catch (...) {
        failed = true;
    }
    if (!life)
        co_return;
    if (failed)
        setState(VaultState::locked(QStringLiteral("service_unavailable")));
    else
        setState(keys->isConfigured() ? VaultState::locked() : VaultState::of(VaultState::Kind::setupRequired));
}

QCoro::Task<VaultSetupResult> VaultNotifier::setup(VaultUnlockMode mode, SecretBytes secret) {
    const Lifetime life(this);
    const auto keys = m_deps.keys;
    auto setting = keys->setup(mode, std::move(secret));
    VaultSetupResult result = co_await std::move(setting);
    // Setup returns the recovery data and not the key, so the key is asked for here; without one
    // the state stays as it was.
    if (life && keys->masterKey())
        becameUnlocked(keys->masterKey());
    co_return result;
}

QCoro::Task<> VaultNotifier::unlock(SecretBytes secret) {
    const Lifetime life(this);
    const auto keys = m_deps.keys;
    setState(VaultState::of(VaultState::Kind::unlocking));
    std::shared_ptr<const SecretBytes> key;
    // The answer for a null key or any error not named below. A throttled try replaces it: 30
    // seconds gives a locked state with no code and waitSeconds 30.
    VaultState refused = VaultState::locked(QStringLiteral("service_unavailable"));
    try {
        auto unlocking = keys->unlock(std::move(secret));
        key = co_await std::move(unlocking);
    } catch (const VaultAuthException& e) {
        refused = VaultState::locked(e.code());
    } catch (const VaultThrottledException& e) {
        refused = VaultState::locked(std::nullopt, e.seconds());
    } catch (...) {
    }
    if (!life)
        co_return;
    if (key)
        becameUnlocked(key);
    else
        setState(refused);
}

void VaultNotifier::becameUnlocked(std::shared_ptr<const SecretBytes> key) {
    // The state is set before the signal goes out, so a listener to unlockSignalChanged already
    // finds the vault unlocked.
    setState(VaultState::unlocked(key));
    armIdleTimer();
    Q_EMIT unlockSignalChanged(++m_unlockSignal);
    // Detached, so that setup and unlock complete without waiting for the moves.
    detach(drainCompletedInboxDownloads(key), this);
}

QCoro::Task<> VaultNotifier::lock() {
    const Lifetime life(this);
    m_idleTimer.reset();
    const auto keys = m_deps.keys;
    const auto inbox = m_deps.inbox;
    // A QCoro task starts at once, so the key is freed and the state is locked before lock() first
    // suspends; a slow sweep cannot delay either.
    keys->lock();
    setState(VaultState::locked());
    try {
        // A failed sweep is swallowed, as the vault is locked by then.
        co_await inbox->sweepScratch();
    } catch (...) {
    }
}

void VaultNotifier::touch() {
    if (isUnlocked())
        armIdleTimer();
}

void VaultNotifier::armIdleTimer() {
    m_idleTimer.reset();
    const Lifetime life(this);
    // Each call replaces the previous timer: unlocked at 0 s and touched at 200 s, the vault locks
    // at 500 s.
    m_idleTimer = m_deps.timers->singleShot(kIdleLock, [this, life] {
        if (life)
            detach(lock(), this);
    });
}

QCoro::Task<> VaultNotifier::drainCompletedInboxDownloads(std::shared_ptr<const SecretBytes> masterKey) {
    // A key of its own, freed when the drain ends: a lock meanwhile frees the state's.
    const auto key = std::make_shared<const SecretBytes>(masterKey->clone());
    // Without this the coroutine's frame would hold on to the state's key object until the last
    // move ends.
    masterKey.reset();
    const Lifetime life(this);
    const auto inbox = m_deps.inbox;
    // Each step of a move counts as use and puts off the idle lock. After a lock, touch does
    // nothing, so the drain cannot start the timer again.
    auto active = [this, life] {
        if (life)
            touch();
    };
    co_await inbox->moveCompletedIntoVault(key, active);
}

} // namespace korvel::vault
