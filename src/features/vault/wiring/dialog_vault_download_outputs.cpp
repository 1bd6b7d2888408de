/*
 * Turns a request for a number of vault outputs into reservations, each with its own inbox folder.
 * reserve() first gets the vault unlocked, through a dialog when one is needed, then prepares the
 * folder layout and asks the capacity repository for all outputs in one call; the answer is
 * granted, stayed locked, or refused with a code. releaseUnused() later takes the outputs of such
 * a grant that were not used. The provider at the end supplies the services and a factory for the
 * dialogs.
 */
#include "features/vault/wiring/dialog_vault_download_outputs.h"

#include "core/logging/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/main_window_host.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_key_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/presentation/vault_dialogs.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/wiring/vault_providers.h"
#include "features/vault/wiring/vault_store_providers.h"

#include <QUuid>
#include <stdexcept>

namespace korvel::vault {

namespace {
QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Gives back the port it was handed, or throws with its name in the message when it is null.
template <class T> std::shared_ptr<T> required(std::shared_ptr<T> port, const char* name) {
    if (!port)
        throw std::invalid_argument(std::string("DialogVaultDownloadOutputs needs ") + name);
    return port;
}
} // namespace

DialogVaultDownloadOutputs::DialogVaultDownloadOutputs(Deps deps)
    : m_deps(std::move(deps)) {
    // The checks read m_deps because deps has been moved from. A missing dependency fails here, at
    // construction, and not later inside a coroutine.
    required(m_deps.notifier, "the vault notifier");
    required(m_deps.capacity, "the capacity repository");
    required(m_deps.paths, "the vault paths");
    if (!m_deps.dialogs)
        throw std::invalid_argument("DialogVaultDownloadOutputs needs the vault dialogs");
}

QCoro::Task<VaultOutputReservation> DialogVaultDownloadOutputs::reserve(int count, QString leaseId) {
    // Nothing to reserve counts as a grant with no folders, and opens no dialog.
    if (count <= 0)
        co_return VaultOutputReservation::granted({});
    // The copy lives in the coroutine, so the services stay alive while the user has a dialog
    // open, even if this object goes.
    const Deps deps = m_deps;
    auto ensuring = ensureVaultUnlocked(deps.notifier, deps.dialogs());
    const std::optional<VaultState> unlocked = co_await std::move(ensuring);
    if (!unlocked)
        co_return VaultOutputReservation::stayedLocked();
    // The outputs reserved together are one lease: a request repeated under another is refused.
    QList<VaultCapacityReservationRequest> requests;
    // A count of 3 makes three requests with three fresh ids and the same leaseId.
    for (int i = 0; i < count; ++i)
        requests.append({freshId(), leaseId});
    VaultCapacityResult result;
    // A failure to lay out the folders or to reserve becomes a conflict with the scrubbed error's
    // code, so it takes the same refusal path below as an answer that is not granted.
    try {
        auto laying = deps.paths->ensureLayout();
        co_await std::move(laying);
        auto reserving = deps.capacity->tryReserveDirect(requests);
        result = co_await std::move(reserving);
    } catch (...) {
        result = VaultCapacityResult::conflict(scrubVaultError(std::current_exception()).code());
    }
    if (!result.isGranted()) {
        appLogger().warning(QStringLiteral("Vault download reservation refused: ") + result.code);
        co_return VaultOutputReservation::refusedWith(result.code);
    }
    QList<VaultOutputFolder> folders;
    for (const VaultCapacityToken& token : result.tokens)
        folders.append({token.reservationId, deps.paths->reservationInboxDir(token.reservationId)});
    co_return VaultOutputReservation::granted(std::move(folders));
}

QCoro::Task<> DialogVaultDownloadOutputs::releaseUnused(QList<VaultOutputFolder> unused) {
    const Deps deps = m_deps;
    for (const VaultOutputFolder& output : unused) {
        auto releasing = deps.capacity->releaseUnboundDirectReservation(output.reservationId);
        const bool released = co_await std::move(releasing);
        if (!released)
            appLogger().warning(QStringLiteral("Vault download reservation could not be released"));
        auto deleting = deps.paths->deleteReservationInbox(output.reservationId);
        co_await std::move(deleting);
    }
}

const Provider<VaultDownloadOutputs>
    vaultDownloadOutputsProvider(QStringLiteral("vaultDownloadOutputsProvider"), [](ProviderRef& ref) {
        DialogVaultDownloadOutputs::Deps deps;
        deps.notifier = ref.watchShared(vaultNotifierProvider);
        deps.capacity = ref.watchShared(vaultCapacityRepositoryProvider);
        deps.paths = ref.watchShared(vaultPathsProvider);
        const std::shared_ptr<MainWindowHost> window = ref.readShared(mainWindowHostProvider);
        const std::shared_ptr<VaultKeyService> keys = ref.watchShared(vaultKeyServiceProvider);
        const std::shared_ptr<AppFilePicker> files = ref.readShared(appFilePickerProvider);
        const std::shared_ptr<VaultNotifier> notifier = deps.notifier;
        // The host is captured, not its window: window() is called only when dialogs are made.
        deps.dialogs = [window, notifier, keys, files]() -> std::shared_ptr<VaultDialogs> {
            return std::make_shared<QmlVaultDialogs>(window->window(), notifier, keys, files);
        };
        return std::shared_ptr<VaultDownloadOutputs>(
            std::make_shared<DialogVaultDownloadOutputs>(std::move(deps)));
    });

} // namespace korvel::vault
