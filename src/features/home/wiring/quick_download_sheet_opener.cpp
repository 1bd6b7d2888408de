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
#include "core/utils/files/file_utils.h"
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
#include "features/media_output/data/media_output_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include <QGuiApplication>

namespace korvel {

namespace {

// The managed folder of a library brand; none when it cannot be had.
QCoro::Task<std::optional<QString>> libraryDestination(std::optional<QString> saveLocation, QString root,
                                                       std::optional<QString> collectionId,
                                                       std::shared_ptr<LibraryRepository> repository) {
    const Caught<QString> folder = co_await caught(resolveLibraryDownloadDestination(
        std::move(saveLocation), std::move(root), std::move(collectionId), std::move(repository)));
    co_return folder.dataOrNull();
}

// A picked folder handed to the library; false when it could not take it.
QCoro::Task<bool> commitLibraryFolder(std::shared_ptr<DownloadFolderCommit> commit, QString folder) {
    const Caught<void> committed = co_await caught(commit->commit(std::move(folder)));
    if (committed.isFailure())
        appLogger().warning(QStringLiteral("[QuickDownload] destination commit failed: ") +
                            errorText(committed.exceptionOrNull()));
    co_return committed.isSuccess();
}

// Measures the device again with the tools' ffmpeg; none without the yt-dlp
// engine, while the probe is switched off, or when nothing was ever measured.
QCoro::Task<std::optional<DevicePlaybackSupport>> remeasureDevice(CurrentValue<YtDlpDataSource> ytdlp,
                                                                  std::shared_ptr<DevicePlayback> device) {
    std::optional<QString> ffmpeg;
    try {
        ffmpeg = ytdlp()->ffmpegPath();
    } catch (...) {
        appLogger().debug(QStringLiteral("[QuickDownload] no ffmpeg for the device probe: ") +
                          errorText(std::current_exception()));
        co_return std::nullopt;
    }
    auto refreshing = device->refresh(std::move(ffmpeg));
    const DevicePlaybackSupport support = co_await std::move(refreshing);
    co_return device->measured() ? std::optional(support) : std::nullopt;
}

QCoro::Task<> rememberChoice(std::shared_ptr<ActivePresetController> presets, FormatPresetExtended preset) {
    presets->clearMediaTypeSnapshots();
    co_await presets->updateConfig(std::move(preset));
    co_await presets->setManualMode(false);
}

} // namespace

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

QCoro::Task<std::optional<DownloadConfig>> openQuickDownloadSheet(QuickDownloadSheetSources sources,
                                                                  QPointer<QObject> view,
                                                                  std::function<AppSnackBar*()> snackBar,
                                                                  QuickDownloadOpening opening) {
    const std::shared_ptr<ActivePresetController> presets = sources.presets();
    QuickDownloadSheetModel::Deps deps;
    deps.context.settings = sources.settings()->state();
    deps.context.activePreset = presets->state();
    deps.context.downloadPath = downloadBaseFolder(deps.context.settings, *sources.paths());
    deps.context.usesLibraryDestinations = BrandConfig::current().offersLibraryDestinations();
    const std::shared_ptr<DevicePlayback> device = sources.device();
    deps.context.devicePlayback = device->current();
    deps.context.devicePlaybackMeasured = device->measured();
    deps.tr = &optionSheetText;
    deps.rightToLeft = QGuiApplication::isRightToLeft();
    deps.displayLanguage = sources.translations()->currentLanguage();
    const std::shared_ptr<AsyncValue<bool>> ffmpeg = sources.ffmpeg();
    deps.ffmpegAvailable = !ffmpeg->error() && ffmpeg->value().value_or(false);
    deps.freeBytes = &FileUtils::getAvailableBytes;
    deps.canWrite = &FileUtils::canWriteToDirectory;
    const auto chooser = std::make_shared<DialogPresetFolderChooser>(sources.files());
    deps.pickFolder = [chooser, view](QString, std::optional<QString> start) {
        return chooser->chooseFolder(std::move(start), view);
    };
    deps.toast = [snackBar](bool error, QString text) {
        if (AppSnackBar* bar = snackBar())
            bar->show(error ? AppSnackBar::Error : AppSnackBar::Warning, text);
    };
    if (deps.context.usesLibraryDestinations && !opening.presetOverride) {
        deps.loadDestination = [saveLocation = presets->state().currentConfig.saveLocation,
                                root = *sources.libraryRoot(),
                                collection = sources.collection()->collectionId(),
                                repository = sources.libraryRepository()] {
            return libraryDestination(saveLocation, root, collection, repository);
        };
    }
    if (deps.context.usesLibraryDestinations) {
        deps.commitDestination = [commit = sources.folderCommit()](QString folder) {
            return commitLibraryFolder(commit, std::move(folder));
        };
    }
    deps.refreshDevicePlayback = [ytdlp = sources.ytdlp, device] {
        return remeasureDevice(ytdlp, device);
    };
    deps.remember = [presets](FormatPresetExtended preset) { return rememberChoice(presets, std::move(preset)); };
    auto showing = runQuickDownloadSheet(std::move(view), std::move(opening), std::move(deps));
    co_return co_await std::move(showing);
}

} // namespace korvel
