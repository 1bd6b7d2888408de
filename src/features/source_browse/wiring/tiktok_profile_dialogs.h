#pragma once

#include "core/providers/current_value.h"
#include "features/download_model/domain/services/tiktok_download_options.h"
#include "features/library/presentation/current_home_library.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

namespace korvel {

class AppFilePicker;
class DownloadFolderCommit;
class MainWindowHost;
class ProxySource;
class TikTokCatalogDataSource;
class TikTokDownloadProfileNotifier;

// What the TikTok dialogs read, each when a dialog opens or asks: the stored
// profile, the catalog tool, the stored settings, the folder picker, the
// download folder, the window, the media library and the commit of a folder
// chosen as its download destination.
struct TikTokDialogSources {
    explicit TikTokDialogSources(ProviderContainer& container);

    CurrentValue<TikTokDownloadProfileNotifier> profile;
    CurrentValue<TikTokCatalogDataSource> catalogs;
    CurrentValue<ProxySource> proxy;
    CurrentValue<AppFilePicker> files;
    CurrentValue<QString> downloadPath;
    CurrentValue<MainWindowHost> window;
    HomeLibrarySources library;
    CurrentValue<DownloadFolderCommit> folderCommit;
};

// The TikTok download profile dialog over the window of `view`: Apply stores
// the edited outputs as the profile and returns them; none when closed.
// Without starting options it starts from the current profile. A caller
// that opens it later than it is made keeps the sources, not the container.
QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokDownloadProfileDialog(TikTokDialogSources sources, QPointer<QObject> view, std::optional<QString> url,
                                std::optional<TikTokDownloadOptions> initialOptions = std::nullopt,
                                bool libraryFolderIsDestination = false);

// The same dialog for one post: Download returns the outputs, nothing is stored.
QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokPostDownloadDialog(TikTokDialogSources sources, QPointer<QObject> view, QString url,
                             std::optional<TikTokDownloadOptions> initialOptions = std::nullopt);

} // namespace korvel
