#include "features/home/wiring/quick_download_sheet_opener.h"

#include "core/binaries/tool_availability_providers.h"
#include "core/config/brand_config.h"
#include "core/errors/result.h"
#include "core/l10n/translation_service.h"
#include "core/l10n/translation_service_provider.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/app_snack_bar.h"
#include "core/utils/files/file_utils.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/library/presentation/library_download_destination.h"
#include "features/library/presentation/library_providers.h"
#include "features/option_sheets/presentation/option_sheet_text.h"
#include "features/option_sheets/presentation/quick_download_sheet_model.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

#include <QGuiApplication>

namespace korvel {

namespace {

// The managed folder of a library brand; none when it cannot be had.
QCoro::Task<std::optional<QString>> libraryDestination(std::optional<QString> saveLocation, QString root,
                                                       std::shared_ptr<LibraryRepository> repository) {
    const Caught<QString> folder = co_await caught(resolveLibraryDownloadDestination(
        std::move(saveLocation), std::move(root), std::nullopt, std::move(repository)));
    co_return folder.dataOrNull();
}

QCoro::Task<> rememberChoice(std::shared_ptr<ActivePresetController> presets, FormatPresetExtended preset) {
    presets->clearMediaTypeSnapshots();
    co_await presets->updateConfig(std::move(preset));
    co_await presets->setManualMode(false);
}

} // namespace

QCoro::Task<std::optional<DownloadConfig>> openQuickDownloadSheet(ProviderContainer& container, QPointer<QObject> view,
                                                                  std::function<AppSnackBar*()> snackBar,
                                                                  QuickDownloadOpening opening) {
    const std::shared_ptr<ActivePresetController> presets = container.readShared(activePresetProvider);
    QuickDownloadSheetModel::Deps deps;
    deps.context.settings = container.readShared(settingsProvider)->state();
    deps.context.activePreset = presets->state();
    deps.context.downloadPath = container.read(downloadPathProvider);
    deps.context.usesLibraryDestinations = BrandConfig::current().offersLibraryDestinations();
    deps.tr = &optionSheetText;
    deps.rightToLeft = QGuiApplication::isRightToLeft();
    deps.displayLanguage = container.readShared(translationServiceProvider)->currentLanguage();
    const AsyncValue<bool>& ffmpeg = container.read(binaryAvailableProvider(BinaryType::ffmpeg));
    deps.ffmpegAvailable = !ffmpeg.error() && ffmpeg.value().value_or(false);
    deps.freeBytes = &FileUtils::getAvailableBytes;
    deps.canWrite = &FileUtils::canWriteToDirectory;
    const PresetEditService::SaveFolderChooser chooser =
        PresetEditService::folderChooser(container.readShared(appFilePickerProvider));
    deps.pickFolder = [chooser, view](QString, std::optional<QString> start) { return chooser(std::move(start), view); };
    deps.toast = [snackBar](bool error, QString text) {
        if (AppSnackBar* bar = snackBar())
            bar->show(error ? AppSnackBar::Error : AppSnackBar::Warning, text);
    };
    if (deps.context.usesLibraryDestinations && !opening.presetOverride) {
        deps.loadDestination = [saveLocation = presets->state().currentConfig.saveLocation,
                                root = container.read(libraryRootProvider),
                                repository = container.readShared(libraryRepositoryProvider)] {
            return libraryDestination(saveLocation, root, repository);
        };
    }
    deps.remember = [presets](FormatPresetExtended preset) { return rememberChoice(presets, std::move(preset)); };
    auto showing = runQuickDownloadSheet(std::move(view), std::move(opening), std::move(deps));
    co_return co_await std::move(showing);
}

} // namespace korvel
