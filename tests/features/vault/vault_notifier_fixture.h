/*
 * Hands tests a VaultNotifier that has finished its start-up work. A test first calls configure()
 * or sets maintenanceFails if it needs to, then calls notifier() and moves the clock to make
 * timers fire. Notifiers from one fixture share its key service and timers.
 */
#pragma once

#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_inbox_moves.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_repository.h"
#include "features/vault/presentation/vault_notifier.h"
#include "support/manual_clock.h"
#include "vault_test_support.h"

#include <QTest>
#include <stdexcept>

namespace korvel::test {

using namespace korvel::vault;

// A vault notifier over a real vault folder and database, on manual time.
struct VaultNotifierFixture {
    VaultFixture vault;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<VaultKeyService> keys = std::make_shared<VaultKeyService>(
        vault.paths, std::make_shared<MemoryDeviceSecrets>(), clock, kFastVaultKdf);
    std::shared_ptr<VaultCapacityRepository> capacity = std::make_shared<VaultCapacityRepository>(vault.db);
    // Read once when notifier() runs; changing it later does not affect a notifier already made.
    bool maintenanceFails = false;

    std::unique_ptr<VaultNotifier> notifier() {
        VaultMoveService::Deps moveDeps;
        moveDeps.forgetImage = [](QString) {};
        moveDeps.database = vault.db;
        moveDeps.repository = std::make_shared<VaultRepository>(vault.db);
        moveDeps.capacity = capacity;
        moveDeps.paths = vault.paths;
        VaultNotifier::Deps deps;
        deps.keys = keys;
        deps.inbox = std::make_shared<VaultInboxMoves>(vault.paths, std::make_shared<VaultMoveService>(std::move(moveDeps)),
                                                       vault.db);
        deps.timers = timers;
        // Copied into locals so that the lambda holds its own values and not a pointer to the
        // fixture. A coroutine lambda reads its captures from the closure object, not from the
        // coroutine frame, so that object must outlive the run.
        const bool fails = maintenanceFails;
        const auto paths = vault.paths;
        deps.maintenance = [fails, paths]() -> QCoro::Task<> {
            // Thrown inside the coroutine, so the error reaches whoever awaits the task, not the
            // caller that starts it.
            if (fails)
                throw std::runtime_error("maintenance failed");
            co_await paths->ensureLayout();
        };
        auto made = std::make_unique<VaultNotifier>(std::move(deps));
        // A plain pointer for the wait only; ownership stays with made, which is returned
        // afterwards.
        const VaultNotifier* settling = made.get();
        if (!QTest::qWaitFor([settling] { return settling->state().kind != VaultState::Kind::checking; }))
            QTest::qFail("the vault state never left checking", __FILE__, __LINE__);
        return made;
    }
    void configure() {
        waitTask(keys->setup(VaultUnlockMode::passphrase, typedSecret(QStringLiteral("correct horse"))));
        // Setup leaves the vault open. Locking drops the key, so a notifier made next meets a
        // vault that is configured but locked.
        keys->lock();
    }
};

} // namespace korvel::test
