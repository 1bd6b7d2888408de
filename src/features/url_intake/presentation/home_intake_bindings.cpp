/*
 * Fills the home flows' service tables with functions that reach the app's providers.
 * bindHomeIntakeSettings sets the settings, preset, preference, proxy and path entries, and
 * homeLibraryServicesFor builds the library table. Notifiers are captured weakly, so a table does
 * not keep them alive, and the functions here that lock one have an answer for when it is gone.
 * Functions that read the container hold it by reference, so the container must outlive the
 * tables. Work that awaits sits in free coroutines, whose parameters are copied into the coroutine
 * frame and so do not depend on the lambda that started them.
 */
#include "features/url_intake/presentation/home_intake_bindings.h"

#include "core/l10n/translation_lookups.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/library/data/library_root_service.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/library_download_destination.h"
#include "features/library/presentation/library_providers.h"
#include "features/library/presentation/library_root_confirmation.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/platform_preferences_notifier.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_proxy_snapshot.h"
#include "features/url_intake/presentation/home_download_ports.h"
#include "features/url_intake/domain/home_library_ports.h"

namespace korvel {

namespace {

// Takes a strong pointer, so the notifier the caller locked stays alive until the save ends. A
// null one makes this a no-op that still completes normally.
QCoro::Task<void> savePreferenceWith(std::shared_ptr<PlatformPreferencesNotifier> notifier,
                                     PlatformQualityPreference choice) {
    if (notifier) {
        auto saving = notifier->savePreference(std::move(choice));
        co_await std::move(saving);
    }
}

QCoro::Task<bool> isLibraryRootConfirmedWith(std::shared_ptr<LibraryRootService> roots, QString root) {
    auto asking = roots->isConfirmed(std::move(root));
    co_return co_await std::move(asking);
}

// Passes on what the notifier's set() answers, or gives false when the notifier is already gone.
QCoro::Task<bool> saveDownloadPathWith(std::weak_ptr<SettingsNotifier> settings, QString path) {
    const auto notifier = settings.lock();
    if (!notifier) {
        co_return false;
    }
    auto saving = notifier->set(Settings::downloadPath, std::move(path));
    co_return co_await std::move(saving);
}

// The active preset's folder when that is the gone one, else the download folder setting.
QCoro::Task<bool> replaceSaveFolderWith(std::weak_ptr<SettingsNotifier> settings,
                                        std::weak_ptr<ActivePresetController> preset, QString gone, QString chosen) {
    if (const auto controller = preset.lock()) {
        // A copy is edited and handed back through updateConfig, so the controller's own state is
        // not touched directly.
        FormatPresetExtended config = controller->state().currentConfig;
        // Only the stored folder is trimmed, so gone has to arrive without outer spaces: a stored
        // "/media/a " matches a gone "/media/a". An unset or different folder falls through to the
        // setting below.
        if (config.saveLocation && config.saveLocation->trimmed() == gone) {
            config.saveLocation = chosen;
            auto updating = controller->updateConfig(std::move(config));
            co_await std::move(updating);
            co_return true;
        }
    }
    // Also reached when the preset controller no longer exists. The result here is that of the
    // settings write.
    auto saving = saveDownloadPathWith(std::move(settings), std::move(chosen));
    co_return co_await std::move(saving);
}

QCoro::Task<> savePostDownloadActionWith(std::weak_ptr<SettingsNotifier> settings,
                                         PostDownloadAction action) {
    if (const auto notifier = settings.lock()) {
        auto saving = notifier->set(Settings::postDownloadAction, action);
        co_await std::move(saving);
    }
}

} // namespace

void bindHomeIntakeSettings(HomeDownloadServices& services, ProviderContainer& container) {
    // The providers are resolved once, at binding time, and only weak copies go into the lambdas.
    // Each call locks its own strong pointer, so the notifier cannot vanish between the test and
    // the read.
    const std::weak_ptr<SettingsNotifier> settings = container.readShared(settingsProvider);
    const std::weak_ptr<ActivePresetController> preset = container.readShared(activePresetProvider);
    const std::weak_ptr<PlatformPreferencesNotifier> preferences =
        container.readShared(platformPreferencesProvider);
    services.settings = [settings] {
        const auto notifier = settings.lock();
        return notifier ? notifier->state() : SettingsState{};
    };
    services.activePreset = [preset] {
        const auto controller = preset.lock();
        return controller ? controller->state() : ActivePresetState{};
    };
    services.platformPreference = [preferences](VideoPlatform platform) {
        const auto notifier = preferences.lock();
        return notifier ? notifier->getPreference(platform) : std::nullopt;
    };
    services.savePlatformPreference = [preferences](PlatformQualityPreference choice) {
        return savePreferenceWith(preferences.lock(), std::move(choice));
    };
    services.proxyResolver = settingsProxySnapshot(settings);
    // Asks the container on each call, so a changed value is seen without binding again.
    services.qualityFallbackEnabled = [&container] { return container.read(qualityFallbackEnabledProvider); };
    services.paths = container.readShared(pathServiceProvider);
    services.replaceSaveFolder = [settings, preset](QString gone, QString chosen) {
        return replaceSaveFolderWith(settings, preset, std::move(gone), std::move(chosen));
    };
}

// The mounted flag is read through its pointer each time the confirmation asks, so its owner can
// flip it after the table is built. It must not be null.
std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(ProviderContainer& container,
                                                            std::shared_ptr<const bool> mounted) {
    const std::weak_ptr<SettingsNotifier> settings = container.readShared(settingsProvider);
    const std::weak_ptr<ActivePresetController> preset = container.readShared(activePresetProvider);
    auto library = std::make_shared<HomeLibraryServices>();
    // Repository and resolver are taken once for the life of the table, whereas the root and the
    // collection are read anew on each call.
    library->repository = container.readShared(libraryRepositoryProvider);
    library->resolver = container.readShared(libraryDestinationResolverProvider);
    library->libraryRoot = [&container] { return container.read(libraryRootProvider); };
    // Service and root are read when asked and then copied into the coroutine, so a root changed
    // during the await does not alter the question already put.
    library->isRootConfirmed = [&container] {
        return isLibraryRootConfirmedWith(container.readShared(libraryRootServiceProvider),
                                          container.read(libraryRootProvider));
    };
    // Builds a fresh set of dependencies for each confirmation. If the settings notifier is gone,
    // the confirmation sees an empty download path and no post-download action, and a path update
    // answers false.
    library->ensureRootConfirmed = [&container, settings, mounted] {
        LibraryRootConfirmationDeps deps;
        deps.rootService = container.readShared(libraryRootServiceProvider);
        deps.prompter = container.readShared(libraryRootPrompterProvider);
        deps.downloadPath = [settings] {
            const auto notifier = settings.lock();
            return notifier ? notifier->state().downloadPath : QString();
        };
        deps.postDownloadAction = [settings] {
            const auto notifier = settings.lock();
            return notifier ? notifier->state().postDownloadAction : PostDownloadAction::none;
        };
        deps.updateDownloadPath = [settings](QString path) {
            return saveDownloadPathWith(settings, std::move(path));
        };
        deps.updatePostDownloadAction = [settings](PostDownloadAction action) {
            return savePostDownloadActionWith(settings, action);
        };
        deps.mounted = [mounted] { return *mounted; };
        deps.tr = l10n::translationLookup();
        return ensureLibraryRootConfirmed(std::move(deps));
    };
    library->defaultCollectionId = [&container] {
        return container.read(downloadCollectionDestinationProvider).collectionId();
    };
    // Captured on its own and not through library: a function stored in library that held a shared
    // pointer to it would form a cycle, and neither would ever be freed.
    const std::shared_ptr<LibraryRepository> repository = library->repository;
    library->downloadDestination = [&container, preset, repository] {
        const auto controller = preset.lock();
        // An empty optional stands both for a preset without its own folder and for a controller
        // that is gone, and the resolver below is told no difference.
        const std::optional<QString> saveLocation =
            controller ? controller->state().currentConfig.saveLocation : std::nullopt;
        return resolveLibraryDownloadDestination(
            saveLocation, container.read(libraryRootProvider),
            container.read(downloadCollectionDestinationProvider).collectionId(), repository);
    };
    return library;
}

} // namespace korvel
