/*
 * Opens the TikTok download dialog in its two forms, for the remembered profile and for a single
 * post, and implements the ports its model works through. Both public functions fill in a Form and
 * go through showTikTokDialog, which builds the ports, picks the starting options and waits for
 * the model's answer. The proxy route is captured once per dialog, while the download folder, the
 * library and the folder commit are looked up when the dialog asks. The ports are built before the
 * view pointer is moved into the model, because the library port keeps a copy of it.
 */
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
#include "features/command_bar/presentation/app_folder_picker_dialog.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/download_folder_commit.h"
#include "features/library/wiring/library_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_model.h"
#include "features/download_submission/domain/save_folder_picker.h"
#include "features/download_submission/domain/tiktok_download_profile.h"
#include "features/download_submission/wiring/home_library_bindings.h"
#include "features/download_submission/wiring/download_submitter_providers.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The post through the proxy route captured as the dialog opened.
class CatalogPostPreview final : public TikTokPostPreview {
public:
    CatalogPostPreview(std::shared_ptr<TikTokCatalogDataSource> catalogs, std::optional<QString> proxyUrl)
        : m_catalogs(std::move(catalogs))
        , m_proxyUrl(std::move(proxyUrl)) {}

    // Every load of this dialog takes the same route, even if the proxy settings change while it
    // is open; a new dialog captures a new one.
    QCoro::Task<TikTokPostCatalog> load(QString url) override {
        return m_catalogs->extractCatalog(std::move(url), m_proxyUrl);
    }

private:
    std::shared_ptr<TikTokCatalogDataSource> m_catalogs;
    std::optional<QString> m_proxyUrl;
};

// The settings' download folder and the system folder dialog.
class ApplicationTikTokFolders final : public TikTokProfileFolders {
public:
    ApplicationTikTokFolders(std::shared_ptr<AppFilePicker> files, CurrentValue<QString> downloadPath)
        : m_files(std::move(files))
        , m_downloadPath(std::move(downloadPath)) {}

    // Looked up per call, so a download folder changed while the dialog is open is the one
    // returned next.
    QString downloadFolder() const override { return *m_downloadPath(); }
    // Makes a fresh picker dialog with the translated title for each request; the shared pointer
    // handed over lets it live as long as the pick needs it.
    QCoro::Task<std::optional<QString>> pickFolder(QString start) override {
        return SaveFolderPicker::openAtExistingFolder(
            std::move(start), std::make_shared<AppFolderPickerDialog>(
                                  m_files, AppLocalizations::tr(u"tiktokDownload.chooseFolder"_s)));
    }

private:
    std::shared_ptr<AppFilePicker> m_files;
    CurrentValue<QString> m_downloadPath;
};

// The remembered TikTok download profile.
class NotifierProfileStore final : public TikTokProfileStore {
public:
    explicit NotifierProfileStore(std::shared_ptr<TikTokDownloadProfileNotifier> profile)
        : m_profile(std::move(profile)) {}

    // Passes the notifier's task on, so a failure to store reaches the caller that awaits it.
    QCoro::Task<> apply(TikTokDownloadOptions options) override {
        return m_profile->apply(std::move(options));
    }

private:
    std::shared_ptr<TikTokDownloadProfileNotifier> m_profile;
};

// The media library, read only when the dialog asks: a brand without
// library folders never loads or commits, and the library is asked only for
// its folder, so any Library Root question ends with the view.
class HomeLibraryDestination final : public TikTokLibraryDestination {
public:
    // Copies the lookups and the view pointer, so this object depends on neither the sources
    // struct nor the caller's pointer afterwards.
    HomeLibraryDestination(const TikTokDialogSources& sources, const QPointer<QObject>& view)
        : m_library(sources.library)
        , m_folderCommit(sources.folderCommit)
        , m_view(view) {}

    QCoro::Task<std::optional<QString>> current() override {
        // Held in a local so that the library object stays alive in the coroutine frame until its
        // answer has arrived. The QPointer gives null here if the view is already gone.
        const auto library = std::make_shared<CurrentHomeLibrary>(m_library, Lifetime(m_view.data()));
        auto reading = library->downloadDestination();
        co_return co_await std::move(reading);
    }
    // The committer is resolved when a folder is committed, not when the dialog opens.
    QCoro::Task<> commit(QString folder) override { return m_folderCommit()->commit(std::move(folder)); }
    QString collectionLabel() const override { return m_library.collection()->label(); }

private:
    HomeLibrarySources m_library;
    CurrentValue<DownloadFolderCommit> m_folderCommit;
    QPointer<QObject> m_view;
};

// The application's translations and the window's snack bar.
class ApplicationTikTokMessages final : public TikTokProfileMessages {
public:
    explicit ApplicationTikTokMessages(std::shared_ptr<MainWindowHost> window)
        : m_window(std::move(window)) {}

    QString text(const QString& key) const override { return AppLocalizations::tr(key); }
    QString plural(const QString& key, qint64 count) const override {
        // The count goes in twice: as a number for choosing the plural form and as text for the
        // "count" argument. QString::number adds no digit grouping, so 1200 becomes "1200".
        return AppLocalizations::trPlural(key, count, {{u"count"_s, QString::number(count)}});
    }
    // The bar is asked for at each error and not kept; while the window has none, the message is
    // dropped.
    void showError(const QString& key) override {
        if (AppSnackBar* bar = m_window->snackBar())
            bar->show(AppSnackBar::Error, AppLocalizations::tr(key));
    }

private:
    std::shared_ptr<MainWindowHost> m_window;
};

// Takes view by reference and leaves the caller's pointer intact, since the caller still has to
// move it into the dialog.
TikTokProfileDialogPorts applicationPorts(const TikTokDialogSources& sources, const QPointer<QObject>& view) {
    // The snapshot is a plain local: its proxyUrl is copied into the preview, which then no longer
    // depends on the proxy source.
    const ProxyRouteSnapshot route = captureProxyRoute(*sources.proxy());
    TikTokProfileDialogPorts ports;
    ports.preview = std::make_shared<CatalogPostPreview>(sources.catalogs(), route.proxyUrl);
    ports.folders = std::make_shared<ApplicationTikTokFolders>(sources.files(), sources.downloadPath);
    ports.profile = std::make_shared<NotifierProfileStore>(sources.profile());
    ports.library = std::make_shared<HomeLibraryDestination>(sources, view);
    ports.messages = std::make_shared<ApplicationTikTokMessages>(sources.window());
    return ports;
}

// Shared by both dialogs. The sources are held by value in the coroutine frame, so they last until
// the dialog has closed.
QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokDialog(TikTokDialogSources sources, QPointer<QObject> view, std::optional<QString> url,
                 std::optional<TikTokDownloadOptions> initialOptions, TikTokProfileDialogState::Form form) {
    const std::shared_ptr<TikTokDownloadProfileNotifier> profile = sources.profile();
    // Set here for both forms from the current brand; a value a caller had put into this field
    // would be overwritten.
    form.usesLibraryFolders = BrandConfig::current().offersLibraryDestinations();
    // Has to come before the call below. Built inside its argument list, the ports could copy view
    // after it was moved from, as C++ leaves the order of arguments open.
    TikTokProfileDialogPorts ports = applicationPorts(sources, view);
    // Given options win over the profile, and they win as a whole: value_or does not merge single
    // fields. The profile's options are read at this moment, so later profile changes don't alter
    // the starting point.
    auto showing = TikTokProfileDialogModel::show(
        std::move(view), initialOptions.value_or(profile->options()), form, std::move(url), std::move(ports));
    co_return co_await std::move(showing);
}

} // namespace

// The library bindings come as a ready set from homeLibrarySources; the other members are bound to
// one provider each.
TikTokDialogSources::TikTokDialogSources(ProviderContainer& container)
    : profile(container, tiktokDownloadProfileProvider)
    , catalogs(container, tiktokCatalogDataSourceProvider)
    , proxy(container, proxySnapshotResolverProvider)
    , files(container, appFilePickerProvider)
    , downloadPath(container, downloadPathProvider)
    , window(container, mainWindowHostProvider)
    , library(homeLibrarySources(container))
    , folderCommit(container, downloadFolderCommitProvider) {}

// Not a coroutine itself: it fills in the form and returns the task of showTikTokDialog. With url
// left empty the dialog opens without a post or profile address, which the one-post form below
// does not allow.
QCoro::Task<std::optional<TikTokDownloadOptions>> showTikTokDownloadProfileDialog(
    TikTokDialogSources sources, QPointer<QObject> view, std::optional<QString> url,
    std::optional<TikTokDownloadOptions> initialOptions, bool libraryFolderIsDestination) {
    TikTokProfileDialogState::Form form;
    form.persistAsProfile = true;
    form.libraryFolderIsDestination = libraryFolderIsDestination;
    return showTikTokDialog(std::move(sources), std::move(view), std::move(url), std::move(initialOptions),
                            form);
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokPostDownloadDialog(TikTokDialogSources sources, QPointer<QObject> view, QString url,
                             std::optional<TikTokDownloadOptions> initialOptions) {
    // libraryFolderIsDestination is left at the default of Form, so this dialog gives callers no
    // way to choose it.
    TikTokProfileDialogState::Form form;
    form.persistAsProfile = false;
    return showTikTokDialog(std::move(sources), std::move(view), std::move(url), std::move(initialOptions),
                            form);
}

} // namespace korvel
