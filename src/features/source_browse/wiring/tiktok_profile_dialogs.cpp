#include "features/source_browse/wiring/tiktok_profile_dialogs.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/network/proxy_url.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/main_window_host.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/settings/domain/stored_proxy_snapshot.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_model.h"
#include "features/url_intake/domain/save_folder_picker.h"
#include "features/url_intake/wiring/home_intake_bindings.h"
#include "features/url_intake/presentation/tiktok_download_profile.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The dialog over `view` asks the library only for its folder; any Library
// Root question would end with the view.
TikTokProfileDialogPorts applicationPorts(const TikTokDialogSources& sources, bool usesLibraryFolders,
                                          const QPointer<QObject>& view)
{
    TikTokProfileDialogPorts ports;
    const std::shared_ptr<TikTokCatalogDataSource> catalogs = sources.catalogs();
    const ProxyRouteSnapshot route = captureProxyRoute(*storedProxySnapshot(sources.settingsStore()));
    ports.loadPost = [catalogs, route](QString url) { return catalogs->extractCatalog(std::move(url), route.proxyUrl); };
    const std::shared_ptr<AppFilePicker> files = sources.files();
    ports.pickFolder = [files](QString start) {
        return SaveFolderPicker::openAtExistingFolder(std::move(start), [files](std::optional<QString> folder) {
            return files->getDirectoryPath(AppLocalizations::tr(u"tiktokDownload.chooseFolder"_s), std::move(folder));
        });
    };
    ports.downloadFolder = [path = sources.downloadPath] { return *path(); };
    if (usesLibraryFolders) {
        const auto library = std::make_shared<CurrentHomeLibrary>(sources.library, Lifetime(view.data()));
        ports.loadDestination = [library]() -> QCoro::Task<std::optional<QString>> {
            auto reading = library->downloadDestination();
            co_return co_await std::move(reading);
        };
    }
    const std::shared_ptr<MainWindowHost> window = sources.window();
    ports.errorToast = [window](QString key) {
        if (AppSnackBar* bar = window->snackBar())
            bar->show(AppSnackBar::Error, AppLocalizations::tr(key));
    };
    ports.tr = [](QString key) { return AppLocalizations::tr(key); };
    ports.trPlural = [](QString key, qint64 count) { return AppLocalizations::trPlural(key, count, {{u"count"_s, QString::number(count)}});
    };
    return ports;
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokDialog(TikTokDialogSources sources, QPointer<QObject> view, std::optional<QString> url,
                 std::optional<TikTokDownloadOptions> initialOptions, TikTokProfileDialogState::Form form)
{
    const std::shared_ptr<TikTokDownloadProfileNotifier> profile = sources.profile();
    form.usesLibraryFolders = BrandConfig::current().offersLibraryDestinations();
    TikTokProfileDialogPorts ports = applicationPorts(sources, form.usesLibraryFolders, view);
    if (form.persistAsProfile) {
        ports.applyProfile = [profile](TikTokDownloadOptions options) { return profile->apply(std::move(options)); };
    }
    auto showing = TikTokProfileDialogModel::show(std::move(view), initialOptions.value_or(profile->options()), form,
                                                  std::move(url), std::move(ports));
    co_return co_await std::move(showing);
}

} // namespace

TikTokDialogSources::TikTokDialogSources(ProviderContainer& container)
    : profile(container, tiktokDownloadProfileProvider)
    , catalogs(container, tiktokCatalogDataSourceProvider)
    , settingsStore(container, settingsStoreProvider)
    , files(container, appFilePickerProvider)
    , downloadPath(container, downloadPathProvider)
    , window(container, mainWindowHostProvider)
    , library(homeLibrarySources(container))
{
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokDownloadProfileDialog(TikTokDialogSources sources, QPointer<QObject> view, std::optional<QString> url,
                                std::optional<TikTokDownloadOptions> initialOptions, bool libraryFolderIsDestination)
{
    TikTokProfileDialogState::Form form;
    form.persistAsProfile = true;
    form.libraryFolderIsDestination = libraryFolderIsDestination;
    return showTikTokDialog(std::move(sources), std::move(view), std::move(url), std::move(initialOptions), form);
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokPostDownloadDialog(TikTokDialogSources sources, QPointer<QObject> view, QString url,
                             std::optional<TikTokDownloadOptions> initialOptions)
{
    TikTokProfileDialogState::Form form;
    form.persistAsProfile = false;
    return showTikTokDialog(std::move(sources), std::move(view), std::move(url), std::move(initialOptions), form);
}

} // namespace korvel
