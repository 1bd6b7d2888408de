#include "features/url_intake/wiring/home_intake_bindings.h"

#include "core/l10n/translation_lookups.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/library/data/library_root_service.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/library_download_destination.h"
#include "features/library/wiring/library_providers.h"
#include "features/library/presentation/library_root_confirmation.h"
#include "features/library_root/wiring/library_root_prompter_provider.h"
#include "features/settings/data/stored_download_settings.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "features/url_intake/data/home_intake_settings.h"
#include "features/url_intake/domain/home_library_ports.h"
#include "features/url_intake/presentation/settings_notifier_write_path.h"
#include "features/url_intake/presentation/tiktok_download_profile.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

namespace {

QCoro::Task<bool> isLibraryRootConfirmedWith(std::shared_ptr<LibraryRootService> roots, QString root) {
    auto asking = roots->isConfirmed(std::move(root));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> saveDownloadPathWith(std::weak_ptr<SettingsNotifier> settings, QString path) {
    const auto notifier = settings.lock();
    if (!notifier) {
        co_return false;
    }
    auto saving = notifier->set(Settings::downloadPath, std::move(path));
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

std::shared_ptr<IntakeSettings> containerIntakeSettings(ProviderContainer& container) {
    // One read after the other, so their providers are built (and disposed) in this order.
    DownloadSettingsStorage storage = downloadSettingsStorage(container);
    std::shared_ptr<SettingsScreenWrites> screenWrites = settingsScreenWrites(container);
    auto defaultsWrites = std::make_shared<CurrentNotifierWritePaths>(
        CurrentValue<SettingsNotifier>(container, settingsProvider));
    const std::weak_ptr<TikTokDownloadProfileOptions> profile =
        container.readShared(tiktokDownloadProfileProvider);
    return std::make_shared<HomeIntakeSettings>(std::move(storage), std::move(screenWrites),
                                                std::move(defaultsWrites), profile);
}

HomeLibrarySources::HomeLibrarySources(ProviderContainer& container)
    : settings(container, settingsProvider)
    , repository(container, libraryRepositoryProvider)
    , resolver(container, libraryDestinationResolverProvider)
    , root(container, libraryRootProvider)
    , rootService(container, libraryRootServiceProvider)
    , prompter(container, libraryRootPrompterProvider)
    , collection(container, downloadCollectionDestinationProvider)
    , preset(container, activePresetProvider) {}

std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(ProviderContainer& container, Lifetime asker) {
    return homeLibraryServicesFor(HomeLibrarySources(container), std::move(asker));
}

std::shared_ptr<HomeLibraryServices> homeLibraryServicesFor(const HomeLibrarySources& sources,
                                                            Lifetime asker) {
    const std::weak_ptr<SettingsNotifier> settings = sources.settings();
    auto library = std::make_shared<HomeLibraryServices>();
    library->repository = sources.repository();
    library->resolver = sources.resolver();
    const CurrentValue<QString> root = sources.root;
    const CurrentValue<LibraryRootService> rootService = sources.rootService;
    const CurrentValue<LibraryRootPrompter> prompter = sources.prompter;
    const CurrentValue<DownloadCollectionDestinationNotifier> collection = sources.collection;
    const CurrentValue<ActivePresetController> preset = sources.preset;
    library->libraryRoot = [root] { return *root(); };
    library->isRootConfirmed = [root, rootService] {
        return isLibraryRootConfirmedWith(rootService(), *root());
    };
    library->ensureRootConfirmed = [rootService, prompter, settings, asker] {
        LibraryRootConfirmationDeps deps{.asker = asker};
        deps.rootService = rootService();
        deps.prompter = prompter();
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
        deps.tr = l10n::translationLookup();
        return ensureLibraryRootConfirmed(std::move(deps));
    };
    library->defaultCollectionId = [collection] { return collection()->collectionId(); };
    const std::shared_ptr<LibraryRepository> repository = library->repository;
    // The preset in place now: a settings import replaces the controller.
    library->downloadDestination = [preset, root, collection, repository] {
        const std::optional<QString> saveLocation = preset()->state().currentConfig.saveLocation;
        return resolveLibraryDownloadDestination(saveLocation, *root(), collection()->collectionId(),
                                                 repository);
    };
    return library;
}

} // namespace korvel
