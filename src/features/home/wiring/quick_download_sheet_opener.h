#pragma once

#include "core/providers/async_value.h"
#include "core/providers/current_value.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/option_sheets/domain/quick_download_sheet_state.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

namespace korvel {

class ActivePresetController;
class AppFilePicker;
class DevicePlayback;
class DownloadCollectionDestinationNotifier;
class DownloadFolderCommit;
class LibraryRepository;
class PathService;
class SettingsNotifier;
class SnackBarHost;
class YtDlpDataSource;
namespace l10n {
class TranslationService;
}

// What the quick download sheet reads each time it opens: the settings, the
// active preset, the library and the tools as the application holds them then.
struct QuickDownloadSheetSources {
    explicit QuickDownloadSheetSources(ProviderContainer& container);

    CurrentValue<ActivePresetController> presets;
    CurrentValue<SettingsNotifier> settings;
    // The system folders, where a save goes while the download folder setting names none.
    CurrentValue<PathService> paths;
    CurrentValue<DevicePlayback> device;
    CurrentValue<l10n::TranslationService> translations;
    CurrentValue<AsyncValue<bool>> ffmpeg;
    CurrentValue<AppFilePicker> files;
    CurrentValue<QString> libraryRoot;
    CurrentValue<DownloadCollectionDestinationNotifier> collection;
    CurrentValue<LibraryRepository> libraryRepository;
    CurrentValue<DownloadFolderCommit> folderCommit;
    CurrentValue<YtDlpDataSource> ytdlp;
};

// The quick download sheet over the main window; its toasts go to the
// snack bar `snackBars` finds when each is raised.
QCoro::Task<std::optional<DownloadConfig>> openQuickDownloadSheet(QuickDownloadSheetSources sources,
                                                                  QPointer<QObject> view,
                                                                  std::shared_ptr<const SnackBarHost> snackBars,
                                                                  QuickDownloadOpening opening);

} // namespace korvel
