/*
 * Runs the vault's setup dialog from the check for pin mode to the saved recovery file. create
 * tests the typed secret and passes it to the notifier's setup, whose result is what makes saving
 * the recovery file possible. Changes to mode, busy, error and result go through update, which
 * emits changed() after them. The waiting steps run as coroutines that may outlive the controller,
 * so they test a Lifetime before using its members again.
 */
#include "features/vault/presentation/vault_setup_controller.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/ui/app_file_picker.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/presentation/vault_notifier.h"

#include <QUrl>

namespace korvel::vault {

namespace {
constexpr int kMinPin = 4;
constexpr int kMinPassphrase = 8;
} // namespace

VaultSetupController::VaultSetupController(std::shared_ptr<VaultNotifier> notifier,
                                           std::shared_ptr<VaultKeys> keys,
                                           std::shared_ptr<AppFilePicker> files, QObject* parent)
    : QObject(parent)
    , m_notifier(std::move(notifier))
    , m_keys(std::move(keys))
    , m_files(std::move(files)) {
    // Thrown before the pin check starts; the save step later uses m_files without testing it.
    if (!m_files)
        throw std::invalid_argument("VaultSetupController needs the save dialog");
    detach(checkPinMode(), this);
}

// Several fields set in one `change` give a single changed(), so a listener does not see them half
// updated.
void VaultSetupController::update(const std::function<void()>& change) {
    change();
    Q_EMIT changed();
}

QCoro::Task<> VaultSetupController::checkPinMode() {
    const Lifetime life(this);
    const auto keys = m_keys;
    bool available = false;
    try {
        auto asking = keys->isPinModeAvailable();
        available = co_await std::move(asking);
    } catch (...) {
        // A check that fails counts as no pin support, which leaves setup possible with a
        // passphrase.
        available = false;
    }
    if (!life)
        co_return;
    update([&] {
        m_pinAvailable = available;
        m_pinCheckDone = true;
        // Replaces a pin mode that cannot be used; when pin is available the current mode stays.
        if (!available)
            m_mode = VaultUnlockMode::passphrase;
    });
}

void VaultSetupController::choosePin(bool pin) {
    // The mode is fixed while setup runs and once it has a result. Choosing pin also needs
    // m_pinAvailable, choosing passphrase does not.
    if (m_busy || m_result || (pin && !m_pinAvailable))
        return;
    update([&] { m_mode = pin ? VaultUnlockMode::pin : VaultUnlockMode::passphrase; });
}

void VaultSetupController::setRecoveryConfirmed(bool confirmed) {
    if (confirmed != m_recoveryConfirmed)
        update([&] { m_recoveryConfirmed = confirmed; });
}

void VaultSetupController::create(const QString& secret, const QString& confirmation) {
    if (!canCreate())
        return;
    const int minimum = pinMode() ? kMinPin : kMinPassphrase;
    // size() counts UTF-16 units. In passphrase mode 7 letters are refused with `min` 8 and 8
    // letters go on; in pin mode 4 are enough.
    if (secret.size() < minimum) {
        update([&] {
            m_error =
                VaultDialogError::text(QStringLiteral("vault.tooShort"), {{QStringLiteral("min"), minimum}});
        });
        return;
    }
    if (secret != confirmation) {
        update([&] { m_error = VaultDialogError::text(QStringLiteral("vault.mismatch")); });
        return;
    }
    // The typed text leaves Qt's strings here and travels only in locked memory.
    QString typed = secret;
    // Detached: create returns while setup is still running, and the outcome arrives through
    // changed().
    detach(runCreate(SecretBytes::fromText(typed)), this);
}

QCoro::Task<> VaultSetupController::runCreate(SecretBytes secret) {
    const Lifetime life(this);
    // This runs before the first suspension, so m_busy is already set when create returns and
    // choosePin can no longer change the mode.
    update([&] {
        m_busy = true;
        m_error = {};
    });
    // Keeps the notifier alive until its setup has finished, even if the controller goes first.
    const auto notifier = m_notifier;
    std::optional<VaultSetupResult> result;
    VaultDialogError refused;
    try {
        auto setting = notifier->setup(m_mode, std::move(secret));
        result = co_await std::move(setting);
    } catch (const VaultSetupException& e) {
        // Only this code has a translated text here; another one, such as "already_configured", is
        // shown as it stands.
        refused = e.code() == QLatin1String("secure_storage_unavailable")
                      ? VaultDialogError::text(QStringLiteral("vault.pinUnavailable"))
                      : VaultDialogError::code(e.code());
    } catch (...) {
        // Any other failure ends the busy state too, with a code that names no path.
        refused = VaultDialogError::code(scrubVaultError(std::current_exception()).code());
    }
    if (!life)
        co_return;
    // After success `refused` is still empty, so no error line shows; after a failure `result` is
    // empty, and saveRecoveryFile does nothing.
    update([&] {
        m_busy = false;
        m_result = std::move(result);
        m_error = refused;
    });
}

void VaultSetupController::saveRecoveryFile() {
    if (m_result)
        detach(chooseAndSaveRecoveryFile(), this);
}

QCoro::Task<bool> VaultSetupController::chooseAndSaveRecoveryFile() {
    const Lifetime life(this);
    const auto files = m_files;
    std::optional<QString> path;
    try {
        auto choosing = files->saveFile(AppLocalizations::tr(QStringLiteral("vault.saveRecoveryFile")), recoveryFileName(),
                                        FilePickType::custom, {QStringLiteral("json")});
        path = co_await std::move(choosing);
    } catch (const FileDialogException& error) {
        // A failed dialog is logged and then ends like a cancelled one: `path` stays empty and the
        // answer is false.
        appLogger().warning(QStringLiteral("Vault recovery file dialog failed: ") + QString::fromUtf8(error.what()));
    }
    if (!life || !path)
        co_return false;
    auto saving = runSaveRecoveryFile(*path);
    co_return co_await std::move(saving);
}

QCoro::Task<bool> VaultSetupController::runSaveRecoveryFile(QString path) {
    const Lifetime life(this);
    // The recovery file exists only in the setup result, so without one there is nothing to write.
    if (!m_result)
        co_return false;
    const QByteArray bytes = m_result->recoveryFile;
    // The worker gets its own path and bytes and no pointer to the controller, so the write can
    // finish after the dialog is gone.
    auto write = [path, bytes] {
        writeFileDurably(path, bytes, DurableWriteOptions{0600, true, std::nullopt});
    };
    bool saved = true;
    try {
        auto writing = runOnWorker(std::move(write));
        co_await std::move(writing);
    } catch (...) {
        saved = false;
        // Only the scrubbed code is logged, because the error's own message could name the chosen
        // path.
        appLogger().warning(QStringLiteral("Vault recovery file could not be saved: ") +
                            scrubVaultError(std::current_exception()).code());
    }
    // Set by the first save that succeeds. A later failure returns false but does not clear it,
    // and a second success emits no further changed().
    if (life && saved && !m_recoveryFileSaved)
        update([&] { m_recoveryFileSaved = true; });
    co_return saved;
}

void VaultSetupController::dismiss() {
    if (m_dismissed)
        return;
    // Set before the signal, so a handler that calls dismiss again returns at once and dismissed()
    // goes out a single time.
    m_dismissed = true;
    Q_EMIT dismissed();
}

} // namespace korvel::vault
