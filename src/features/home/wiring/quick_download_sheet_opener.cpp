/*
 * Opens the quick download sheet with a snapshot of the application's state and a set of ports for
 * what the sheet asks later. openQuickDownloadSheet reads its sources into the model's Deps, wraps
 * the services in the adapter classes below, then awaits runQuickDownloadSheet and hands its
 * result back unchanged. The preset and device adapters keep the very objects the snapshot was
 * read from, while the yt-dlp engine and the library are looked up again at each request.
 */
#include "features/home/wiring/quick_download_sheet_opener.h"

#include "core/binaries/tool_availability_providers.h"
#include "core/config/brand_config.h"
#include "core/errors/result.h"
#include "core/l10n/translation_service.h"
#include "core/l10n/translation_service_provider.h"
#include "core/logging/app_logger.h"
#include "core/media/device_playback.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/download_folder_commit.h"
#include "features/library/presentation/library_download_destination.h"
#include "features/library/wiring/library_providers.h"
#include "features/option_sheets/presentation/option_sheet_text.h"
#include "features/option_sheets/presentation/quick_download_sheet_model.h"
#include "features/settings/domain/download_base_folder.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include <QGuiApplication>

namespace korvel {

namespace {

// The save folder on this computer: the volume's free space, a test file
// for writability, and the application's folder dialog over `view`.
class DesktopSheetFolders final : public QuickDownloadFolders {
public:
    // The view is held as a QPointer, which turns null when the view is destroyed, so a folder
    // dialog asked for late never gets a dangling parent.
    DesktopSheetFolders(std::shared_ptr<PresetFolderChooser> chooser, QPointer<QObject> view)
        : m_chooser(std::move(chooser))
        , m_view(std::move(view)) {}

    QCoro::Task<std::optional<qint64>> freeBytes(QString folder) override {
        return FileUtils::getAvailableBytes(std::move(folder));
    }
    QCoro::Task<bool> canWrite(QString folder) override {
        return FileUtils::canWriteToDirectory(std::move(folder));
    }
    // The first argument is left unnamed and has no effect here; only the start folder and the
    // view reach the chooser.
    QCoro::Task<std::optional<QString>> pickFolder(QString, std::optional<QString> start) override {
        return m_chooser->chooseFolder(std::move(start), m_view);
    }

private:
    std::shared_ptr<PresetFolderChooser> m_chooser;
    QPointer<QObject> m_view;
};

// The main window's snack bar, when it has one at the moment of the toast.
class SnackBarSheetToasts final : public QuickDownloadToasts {
public:
    // The host goes through requiredPort because show dereferences it without a test; only the bar
    // it returns may be null.
    explicit SnackBarSheetToasts(std::shared_ptr<const SnackBarHost> snackBars)
        : m_snackBars(requiredPort(std::move(snackBars), "SnackBarSheetToasts", "SnackBarHost")) {}

    void showError(const QString& text) override { show(AppSnackBar::Error, text); }
    void showWarning(const QString& text) override { show(AppSnackBar::Warning, text); }

private:
    void show(AppSnackBar::Kind kind, const QString& text) {
        // The bar is asked for again at each toast and not kept, so a bar that came or went since
        // the sheet opened is respected. With no bar the text is dropped without a log line.
        if (AppSnackBar* bar = m_snackBars->snackBar())
            bar->show(kind, text);
    }

    std::shared_ptr<const SnackBarHost> m_snackBars;
};

// The active preset controller keeps a remembered choice as its working configuration.
class ActivePresetSheetMemory final : public QuickDownloadPresetMemory {
public:
    explicit ActivePresetSheetMemory(std::shared_ptr<ActivePresetController> presets)
        : m_presets(std::move(presets)) {}

    QCoro::Task<> remember(FormatPresetExtended preset) override {
        // The local copy keeps the controller alive across both awaits even if this port is
        // destroyed meanwhile; nothing after this line touches a member.
        const std::shared_ptr<ActivePresetController> presets = m_presets;
        // Runs before the first suspension, since a QCoro task starts at once: the snapshots are
        // already gone when the caller gets control back.
        presets->clearMediaTypeSnapshots();
        co_await presets->updateConfig(std::move(preset));
        // Comes after the update has finished, so an exception from updateConfig leaves the manual
        // mode as it was.
        co_await presets->setManualMode(false);
    }

private:
    std::shared_ptr<ActivePresetController> m_presets;
};

// Measures the device again with the tools' ffmpeg; none without the yt-dlp
// engine, while the probe is switched off, or when nothing was ever measured.
class ToolsSheetDevicePlayback final : public QuickDownloadDevicePlayback {
public:
    ToolsSheetDevicePlayback(CurrentValue<YtDlpDataSource> ytdlp, std::shared_ptr<DevicePlayback> device)
        : m_ytdlp(ytdlp)
        , m_device(std::move(device)) {}

    // The engine is looked up before the only suspension and the device is held in a local, so a
    // probe under way can finish after this port is gone.
    QCoro::Task<std::optional<DevicePlaybackSupport>> remeasure() override {
        const std::shared_ptr<DevicePlayback> device = m_device;
        std::optional<QString> ffmpeg;
        // Covers both the lookup of the data source and its path: an exception from either ends
        // the measurement before the device is touched, and the earlier reading stays.
        try {
            ffmpeg = m_ytdlp()->ffmpegPath();
        } catch (...) {
            appLogger().debug(QStringLiteral("[QuickDownload] no ffmpeg for the device probe: ") +
                              errorText(std::current_exception()));
            co_return std::nullopt;
        }
        auto refreshing = device->refresh(std::move(ffmpeg));
        const DevicePlaybackSupport support = co_await std::move(refreshing);
        // refresh hands back a support value in any case, so measured() decides whether it means
        // something. It is asked after the await, because the refresh itself may be the first
        // measurement.
        co_return device->measured() ? std::optional(support) : std::nullopt;
    }

private:
    CurrentValue<YtDlpDataSource> m_ytdlp;
    std::shared_ptr<DevicePlayback> m_device;
};

// The library's managed folder for the configuration the sheet opened with,
// and the library's folder commit. The library is read when asked, so a
// brand without library destinations never builds it.
class LibrarySheetDestination final : public QuickDownloadLibraryDestination {
public:
    // Takes over the handles and not their values, so building this port looks nothing up in the
    // library.
    LibrarySheetDestination(const QuickDownloadSheetSources& sources, std::optional<QString> saveLocation)
        : m_root(sources.libraryRoot)
        , m_collection(sources.collection)
        , m_repository(sources.libraryRepository)
        , m_folderCommit(sources.folderCommit)
        , m_saveLocation(std::move(saveLocation)) {}

    QCoro::Task<std::optional<QString>> load() override {
        // Root, collection and repository are those of this moment: if the collection changes
        // while the sheet is open, the next load answers for the new one.
        auto resolving = resolveLibraryDownloadDestination(m_saveLocation, *m_root(),
                                                           m_collection()->collectionId(), m_repository());
        // A failed resolution becomes an empty optional without a log line, where commit below
        // logs its failures.
        const Caught<QString> folder = co_await caught(std::move(resolving));
        co_return folder.dataOrNull();
    }

    QCoro::Task<bool> commit(QString folder) override {
        // Held in a local so that the commit service outlives the await, whatever happens to this
        // port or the provider meanwhile.
        const std::shared_ptr<DownloadFolderCommit> commit = m_folderCommit();
        const Caught<void> committed = co_await caught(commit->commit(std::move(folder)));
        if (committed.isFailure())
            appLogger().warning(QStringLiteral("[QuickDownload] destination commit failed: ") +
                                errorText(committed.exceptionOrNull()));
        // An exception from the awaited commit reaches the sheet as false, so the caller must
        // check the answer to know whether the folder was taken.
        co_return committed.isSuccess();
    }

private:
    CurrentValue<QString> m_root;
    CurrentValue<DownloadCollectionDestinationNotifier> m_collection;
    CurrentValue<LibraryRepository> m_repository;
    CurrentValue<DownloadFolderCommit> m_folderCommit;
    std::optional<QString> m_saveLocation;
};

} // namespace

// Binds each handle to its provider; a value is fetched when the handle is called, as
// openQuickDownloadSheet and the ports do.
QuickDownloadSheetSources::QuickDownloadSheetSources(ProviderContainer& container)
    : presets(container, activePresetProvider)
    , settings(container, settingsProvider)
    , paths(container, pathServiceProvider)
    , device(container, devicePlaybackProvider)
    , translations(container, translationServiceProvider)
    , ffmpeg(container, binaryAvailableProvider(BinaryType::ffmpeg))
    , files(container, appFilePickerProvider)
    , libraryRoot(container, libraryRootProvider)
    , collection(container, downloadCollectionDestinationProvider)
    , libraryRepository(container, libraryRepositoryProvider)
    , folderCommit(container, downloadFolderCommitProvider)
    , ytdlp(container, ytdlpDataSourceProvider) {}

// The parameters are taken by value because they live in the coroutine frame: references could
// dangle once the sheet suspends it. The snapshot is complete before the single await at the end.
QCoro::Task<std::optional<DownloadConfig>> openQuickDownloadSheet(QuickDownloadSheetSources sources,
                                                                  QPointer<QObject> view,
                                                                  std::shared_ptr<const SnackBarHost> snackBars,
                                                                  QuickDownloadOpening opening) {
    const std::shared_ptr<ActivePresetController> presets = sources.presets();
    QuickDownloadSheetModel::Deps deps;
    deps.context.settings = sources.settings()->state();
    deps.context.activePreset = presets->state();
    // Needs the settings stored in the context above, so it must stay below that assignment.
    deps.context.downloadPath = downloadBaseFolder(deps.context.settings, *sources.paths());
    deps.context.usesLibraryDestinations = BrandConfig::current().offersLibraryDestinations();
    const std::shared_ptr<DevicePlayback> device = sources.device();
    deps.context.devicePlayback = device->current();
    // The flag travels beside the value because current() alone does not tell whether a probe
    // produced it.
    deps.context.devicePlaybackMeasured = device->measured();
    deps.tr = &optionSheetText;
    deps.rightToLeft = QGuiApplication::isRightToLeft();
    deps.displayLanguage = sources.translations()->currentLanguage();
    const std::shared_ptr<AsyncValue<bool>> ffmpeg = sources.ffmpeg();
    // Counts as available only when a check without error says true. While the check is running
    // there is no value and value_or gives false; an error gives false even beside a value of
    // true.
    deps.ffmpegAvailable = !ffmpeg->error() && ffmpeg->value().value_or(false);
    QuickDownloadSheetModel::Ports ports;
    // The view is copied here, not moved, because the sheet itself still needs it below.
    ports.folders =
        std::make_shared<DesktopSheetFolders>(std::make_shared<DialogPresetFolderChooser>(sources.files()), view);
    ports.toasts = std::make_shared<SnackBarSheetToasts>(std::move(snackBars));
    ports.presets = std::make_shared<ActivePresetSheetMemory>(presets);
    // Shares the device object read above, so a new measurement updates the same object that
    // filled the context.
    ports.device = std::make_shared<ToolsSheetDevicePlayback>(sources.ytdlp, device);
    // The save location is taken from the preset state now, so a choice remembered while the sheet
    // is open does not move the library folder it was opened with.
    ports.library =
        std::make_shared<LibrarySheetDestination>(sources, presets->state().currentConfig.saveLocation);
    // Comes last because it moves the view, the opening, the deps and the ports away.
    auto showing =
        runQuickDownloadSheet(std::move(view), std::move(opening), std::move(deps), std::move(ports));
    co_return co_await std::move(showing);
}

} // namespace korvel
