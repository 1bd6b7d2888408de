/*
 * Answers the vault's dialog calls without a window. Each show call logs its name, then hands a
 * secret set beforehand to the notifier and waits for that to finish; with no secret it returns at
 * once, as if the dialog were cancelled.
 */
#pragma once

#include "features/vault/presentation/vault_dialogs.h"
#include "features/vault/presentation/vault_notifier.h"
#include "vault_test_support.h"

#include <QStringList>

namespace korvel::test {

// Dialogs that record what was shown and do what a person would have done in them.
class ScriptedDialogs final : public vault::VaultDialogs {
public:
    // Needed before a show call that has a secret to pass, since the call goes through it.
    std::shared_ptr<vault::VaultNotifier> notifier;
    bool shown = true;
    std::optional<QString> setupSecret;
    std::optional<QString> unlockSecret;
    QStringList opened;

    bool isShown() const override { return shown; }
    QCoro::Task<> showSetup() override {
        opened << QStringLiteral("setup");
        if (setupSecret) {
            auto setting = notifier->setup(vault::VaultUnlockMode::passphrase, typedSecret(*setupSecret));
            co_await std::move(setting);
        }
    }
    QCoro::Task<> showUnlock() override {
        opened << QStringLiteral("unlock");
        if (unlockSecret) {
            auto unlocking = notifier->unlock(typedSecret(*unlockSecret));
            co_await std::move(unlocking);
        }
    }
};

} // namespace korvel::test
